// The real program under X, closed with its window or killed (SIGKILL) at the moments that used to
// leave things behind: while the outputs page makes a thumbnail with convert, while a finished
// output is probed, while ffmpeg writes. Nothing it started runs on, none of its temporary
// folders stays past the next start, a finished output reaches the history (at the next start if
// need be) and a half-written one is removed at the next start.

#include <csignal>
#include <iostream>
#include <optional>
#include <ostream>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/types.h>

#include "models/app_database.h"
#include "models/output_file.h"
#include "onscreen/onscreen_program.h"
#include "support/app_folder.h"
#include "support/await_task.h"
#include "support/fake_tools.h"
#include "support/media_fixtures.h"
#include "support/screen_driver.h"
#include "support/wait.h"
#include "utils/cache/cache.h"
#include "utils/task_helper/process_stamp.h"

namespace {

using test_support::awaitTask;
using test_support::waitUntil;

// How the program ends in a row.
enum class Ending { closed, killed };

void PrintTo(Ending ending, std::ostream* out) { *out << (ending == Ending::closed ? "Closed" : "Killed"); }

std::string endingName(const ::testing::TestParamInfo<Ending>& info) {
  return info.param == Ending::closed ? "Closed" : "Killed";
}

// A process of this machine as the kernel tells it.
struct EndingProcess {
  bool exists = false;
  qint64 parent = -1;
  char state = 0;
  bool exiting = false;      // on its way out
  bool killPending = false;  // sent a SIGKILL it has not taken yet
};

EndingProcess endingProcessOf(qint64 pid) {
  EndingProcess process;
  const std::optional<ProcessStamp::Stat> stat = ProcessStamp::stat(pid);
  if (!stat) return process;
  process.exists = true;
  process.state = stat->state;
  process.parent = stat->parent;
  process.exiting = stat->exiting();
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (status.open(QIODevice::ReadOnly)) {
    for (const QByteArray& entry : status.readAll().split('\n')) {
      if (!entry.startsWith("SigPnd:") && !entry.startsWith("ShdPnd:")) continue;
      if (entry.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (SIGKILL - 1))) process.killPending = true;
    }
  }
  return process;
}

// Ended, or surely ending: gone, a zombie, on its way out, or holding a SIGKILL it has not taken.
bool endsNow(qint64 pid) {
  const EndingProcess process = endingProcessOf(pid);
  return !process.exists || process.state == 'Z' || process.state == 'X' || process.exiting || process.killPending;
}

// The first child of `parent` whose arguments hold each of `words`; 0 when none runs.
qint64 childWith(qint64 parent, const QStringList& words) {
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
    const qint64 pid = entry.toLongLong();
    const EndingProcess process = endingProcessOf(pid);
    if (!process.exists || process.parent != parent || process.state == 'Z') continue;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> arguments = cmdline.readAll().split('\0');
    bool all = true;
    for (const QString& word : words) all = all && arguments.contains(word.toUtf8());
    if (all) return pid;
  }
  return 0;
}

class LeftoversTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!screen_driver::onXServer()) GTEST_SKIP() << "needs an X display (xvfb-run with QT_QPA_PLATFORM=xcb)";
    // Whatever the program leaves running when it ends comes to this process, not to init.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    QDir().mkpath(media());
    QDir().mkpath(temporaryFolder());
  }

  void TearDown() override {
    if (_program.state() != QProcess::NotRunning) {
      _program.kill();
      _program.waitForFinished(10000);
    }
    onscreen_test::takeLeftPrograms();
    Cache::resetForTesting();
  }

  QString media() const { return QDir(_folder.scratch()).filePath(QStringLiteral("media")); }
  // The program's temporary folder (TMPDIR).
  QString temporaryFolder() const { return QDir(_folder.scratch()).filePath(QStringLiteral("tmp")); }
  QString mark(const QString& name) const { return QDir(_folder.scratch()).filePath(name); }
  QString appFolder() const { return _folder.appSupport() + QStringLiteral("/Tervik"); }

  // A tools folder whose ffmpeg runs `ffmpegPreamble` (sh) and whose ffprobe runs
  // `ffprobePreamble`; answers the ffmpeg path.
  QString tools(const QString& ffmpegPreamble, const QString& ffprobePreamble) {
    const QString folder = QDir(_folder.scratch()).filePath(QStringLiteral("tools"));
    QDir().mkpath(folder);
    fake_tools::writeFakeTool(folder, "ffprobe", 0, ffprobePreamble);
    return fake_tools::writeFakeTool(folder, "ffmpeg", 0, ffmpegPreamble).path;
  }

  // Starts the real program with the step driver, which closes its window after `steps`.
  void startProgram(const QString& steps) {
    _said.clear();
    _closing = false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_PRELOAD", QCoreApplication::applicationDirPath() + "/libtervik_drive_steps_hook.so");
    environment.insert("TERVIK_DRIVE_STEPS", steps);
    environment.insert("TMPDIR", temporaryFolder());
    _program.setProcessEnvironment(environment);
    _program.setProcessChannelMode(QProcess::MergedChannels);
    QObject::disconnect(&_program, &QProcess::readyReadStandardOutput, nullptr, nullptr);
    // Read as it comes: a full pipe would hold the program.
    QObject::connect(&_program, &QProcess::readyReadStandardOutput, [this] {
      _said += QString::fromUtf8(_program.readAllStandardOutput());
      _closing = _closing || _said.contains(QLatin1String("closing the window at "));
    });
    _program.start(QCoreApplication::applicationDirPath() + "/Tervik", QStringList());
    ASSERT_TRUE(_program.waitForStarted());
  }

  bool ended() const { return _program.state() == QProcess::NotRunning; }

  // Whether the steps reached the close button and the program then ended (status 0).
  bool closedAndEnded() {
    waitUntil([&] { return _closing || ended(); }, 240000);
    if (!_closing) return false;
    return waitUntil([&] { return ended(); }) && _program.exitStatus() == QProcess::NormalExit &&
           _program.exitCode() == 0;
  }

  // SIGKILL, as a crash or the system ends it; answers once it has been collected.
  void killProgram() {
    ::kill(static_cast<pid_t>(_program.processId()), SIGKILL);
    ASSERT_TRUE(_program.waitForFinished(30000));
  }

  void endProgram(Ending ending) {
    if (ending == Ending::killed) {
      killProgram();
    } else {
      EXPECT_TRUE(closedAndEnded()) << "the window closes and the program ends:\n" << said();
    }
  }

  std::string said() {
    _said += QString::fromUtf8(_program.readAllStandardOutput());
    return _said.toStdString();
  }

  // The files beside `input` in its folder: what tasks wrote.
  QStringList outputsBeside(const QString& input) const {
    QStringList names = QFileInfo(input).dir().entryList(QDir::Files);
    names.removeAll(QFileInfo(input).fileName());
    return names;
  }

  // The history as the program left it in the data folder.
  QList<OutputFile> history() {
    Cache::resetForTesting();
    awaitTask(Cache::init());
    QList<OutputFile> rows = awaitTask(Cache::database().getHistory(0, TaskFrom::all));
    Cache::resetForTesting();
    return rows;
  }

  QStringList temporaryEntries() const {
    return QDir(temporaryFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }
  QStringList magickRunFolders() const {
    return QDir(appFolder() + QStringLiteral("/magick-temp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  }

  test_support::AppFolder _folder;
  QProcess _program;
  QString _said;
  bool _closing = false;
};

class ThumbnailLeftoversTest : public LeftoversTest, public ::testing::WithParamInterface<Ending> {};
class FinishedOutputLeftoversTest : public LeftoversTest, public ::testing::WithParamInterface<Ending> {};

}  // namespace

// The outputs page shows a TIFF (which Qt cannot read here), so convert makes its thumbnail in a
// temporary folder. The program ends while convert is held mid-run: convert ends with it, and its
// folder is gone once the program has ended (closed) or once it has started again (killed).
TEST_P(ThumbnailLeftoversTest, ConvertEndsWithTheProgramAndItsFolderGoes) {
  const Ending ending = GetParam();
  const QString picture = fixtures::stillImage(media(), "large.tiff", QSize(3000, 2000));
  onscreen_test::storeFinishedSetup();
  OutputFile record(TaskFrom::imageConverter, MediaInformation(), picture, OutputStatus::success);
  record.outputPath = picture;
  record.imageConverterOptions = ImageConverterOptions{};
  awaitTask(Cache::init());
  awaitTask(Cache::database().addFile(record));
  Cache::resetForTesting();

  const QString hold = mark("hold");
  startProgram(QStringLiteral("clickClass OutputSidebarItem\nwaitFile %1").arg(hold));
  qint64 convert = 0;
  ASSERT_TRUE(waitUntil(
      [&] {
        convert = childWith(_program.processId(), {QStringLiteral("-thumbnail")});
        return convert > 0 || ended();
      },
      240000))
      << said();
  ASSERT_GT(convert, 0) << "convert makes the thumbnail:\n" << said();
  // Held where it is: it still runs when the program ends.
  ::kill(static_cast<pid_t>(convert), SIGSTOP);
  ASSERT_FALSE(temporaryEntries().isEmpty()) << "its picture goes to a folder in the temporary folder";

  if (ending == Ending::killed) {
    killProgram();
    EXPECT_TRUE(endsNow(convert)) << "convert was told to end when the program ended";
  } else {
    test_support::writeFile(hold);
    endProgram(ending);
  }
  const QStringList left = onscreen_test::takeLeftPrograms();
  EXPECT_TRUE(left.isEmpty()) << "left running: " << left.join(QStringLiteral("; ")).toStdString();

  if (ending == Ending::killed) {
    // The next start sweeps what the killed program could not remove.
    const QString done = mark("done");
    startProgram(QStringLiteral("waitFile %1").arg(done));
    EXPECT_TRUE(waitUntil([&] { return temporaryEntries().isEmpty() && magickRunFolders().isEmpty(); }, 60000))
        << "left in the temporary folder: " << temporaryEntries().join(QStringLiteral(", ")).toStdString();
    test_support::writeFile(done);
    EXPECT_TRUE(closedAndEnded()) << said();
  } else {
    EXPECT_EQ(temporaryEntries().join(QStringLiteral(", ")), QString());
    EXPECT_EQ(magickRunFolders().join(QStringLiteral(", ")), QString());
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, ThumbnailLeftoversTest, ::testing::Values(Ending::closed, Ending::killed),
                         endingName);

// A task's ffmpeg has written its whole output and exited 0; the program ends while it probes the
// output (the probe is held until then). After a new start the output has its history row, with
// what the probe reads of it.
TEST_P(FinishedOutputLeftoversTest, AFinishedOutputGetsItsRowByTheNextStart) {
  const Ending ending = GetParam();
  const QString clip = fixtures::videoWithTone(media(), "clip.mp4", 2.0);
  const QString exited = mark("exited");
  const QString probing = mark("probing");
  // The task's run marks its exit; every probe after it marks itself and waits.
  const QString ffmpeg = tools(
      QStringLiteral("case \" $* \" in *' -progress pipe:1 '*) /usr/bin/ffmpeg \"$@\"; code=$?; "
                     "[ \"$code\" = 0 ] && : > '%1'; exit \"$code\" ;; *) exec /usr/bin/ffmpeg \"$@\" ;; esac")
          .arg(exited),
      QStringLiteral("if [ -e '%1' ]; then : > '%2'; exec sleep 600; fi; exec /usr/bin/ffprobe \"$@\"")
          .arg(exited, probing));
  onscreen_test::storeFinishedSetup(ffmpeg);

  const QString steps =
      QStringLiteral("tool videoCompressor\ndrop %1\nclickClass PageActionButton\nwaitFile %2").arg(clip, probing);
  startProgram(ending == Ending::killed ? steps + QStringLiteral("\nwaitFile ") + mark("never") : steps);
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(probing) || ended(); }, 240000)) << said();
  ASSERT_TRUE(QFile::exists(probing)) << said();
  endProgram(ending);
  const QStringList left = onscreen_test::takeLeftPrograms();
  EXPECT_TRUE(left.isEmpty()) << "left running: " << left.join(QStringLiteral("; ")).toStdString();
  const QStringList outputs = outputsBeside(clip);
  ASSERT_EQ(outputs.size(), 1) << outputs.join(QStringLiteral(", ")).toStdString();
  const QString output = QFileInfo(clip).dir().filePath(outputs.first());

  // Started again with the real programs.
  onscreen_test::storeFinishedSetup();
  const QString done = mark("done");
  startProgram(QStringLiteral("waitFile %1").arg(done));
  QList<OutputFile> rows;
  const bool stored = waitUntil(
      [&] {
        rows = history();
        return !rows.isEmpty() || ended();
      },
      60000);
  test_support::writeFile(done);
  EXPECT_TRUE(closedAndEnded()) << said();
  ASSERT_TRUE(stored && rows.size() == 1) << "the finished output has its history row";
  const OutputFile& row = rows.first();
  EXPECT_EQ(row.from, TaskFrom::videoCompressor);
  EXPECT_EQ(row.status, OutputStatus::success);
  EXPECT_EQ(row.inputPath, clip);
  EXPECT_EQ(row.outputPath.value_or(QString()), output);
  ASSERT_TRUE(row.outputInfo.has_value()) << "the row holds what the probe read of the output";
  EXPECT_NEAR(std::chrono::duration<double>(row.outputInfo->duration()).count(), 2.0, 0.2);
  EXPECT_TRUE(QFileInfo(output).size() > 0);
  EXPECT_EQ(outputsBeside(clip).size(), 1) << "the output stays where it is";
}

INSTANTIATE_TEST_SUITE_P(Endings, FinishedOutputLeftoversTest, ::testing::Values(Ending::closed, Ending::killed),
                         endingName);

// Killed while ffmpeg writes a task's output (in real time, so it surely is mid-way): ffmpeg ends
// with the program instead of finishing the file unseen, and the next start removes the
// half-written output, not the input.
TEST_F(LeftoversTest, KilledMidTaskFfmpegEndsAndTheNextStartRemovesTheHalfWrittenOutput) {
  const QString clip = fixtures::videoWithTone(media(), "clip.mp4", 4.0);
  const QString ffmpeg = tools(QStringLiteral("case \" $* \" in *' -progress pipe:1 '*) exec /usr/bin/ffmpeg -re \"$@\" ;; "
                                              "*) exec /usr/bin/ffmpeg \"$@\" ;; esac"),
                               QStringLiteral("exec /usr/bin/ffprobe \"$@\""));
  onscreen_test::storeFinishedSetup(ffmpeg);
  startProgram(QStringLiteral("tool videoCompressor\ndrop %1\nclickClass PageActionButton\nwaitFile %2")
                   .arg(clip, mark("never")));
  qint64 encoder = 0;
  QString output;
  ASSERT_TRUE(waitUntil(
      [&] {
        encoder = childWith(_program.processId(), {QStringLiteral("-progress")});
        const QStringList outputs = outputsBeside(clip);
        output = outputs.isEmpty() ? QString() : QFileInfo(clip).dir().filePath(outputs.first());
        return (encoder > 0 && !output.isEmpty() && QFileInfo(output).size() > 0) || ended();
      },
      240000))
      << said();
  ASSERT_GT(encoder, 0) << said();
  killProgram();
  EXPECT_TRUE(endsNow(encoder)) << "ffmpeg was told to end when the program ended";
  QElapsedTimer outlived;
  outlived.start();
  waitUntil([&] { return !fake_tools::processRuns(encoder); }, 60000);
  std::cout << "[ measure  ] ffmpeg ran on after the program was killed: " << outlived.elapsed() << " ms\n";
  onscreen_test::takeLeftPrograms();
  ASSERT_TRUE(QFile::exists(output)) << "the killed run left its output half-written";

  onscreen_test::storeFinishedSetup();
  const QString done = mark("done");
  startProgram(QStringLiteral("waitFile %1").arg(done));
  EXPECT_TRUE(waitUntil([&] { return !QFile::exists(output) || ended(); }, 60000) && !QFile::exists(output))
      << "the half-written output is removed";
  test_support::writeFile(done);
  EXPECT_TRUE(closedAndEnded()) << said();
  EXPECT_TRUE(QFile::exists(clip)) << "the input stays";
  EXPECT_EQ(history().size(), 0);
}
