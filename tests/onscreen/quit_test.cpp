// The real program under X, closed with its own close button after a user has opened and closed
// one screen (or left a task running): it ends with status 0 within a few seconds of its window
// closing, and no program it started is left behind.

#include <chrono>
#include <csignal>
#include <iostream>
#include <ostream>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/types.h>

#include "onscreen/onscreen_program.h"
#include "support/app_folder.h"
#include "support/fake_tools.h"
#include "support/media_fixtures.h"
#include "support/screen_driver.h"
#include "support/wait.h"

namespace {

using test_support::waitUntil;

// A screen a user opens and closes before closing the window, as the driver's steps (see
// tests/support/preload/drive_steps_hook.cpp). {clip}, {song}, {still} name small files the
// row makes; {running} is the file the slow encoder stand-in makes once a task runs it.
struct QuitRow {
  const char* name;
  // The file the program is started with (an "Open With"), or empty.
  const char* opened;
  const char* steps;
  // The task runner's ffmpeg is a stand-in whose encodes run until they are stopped.
  bool slowEncoder = false;
};

void PrintTo(const QuitRow& row, std::ostream* out) { *out << row.name; }

// Over a sheet: its buttons show and take presses, minimise works; the window moves by its top
// strip, also where the sheet covers it (the image viewer's picture, the audio player's backdrop
// that closes the card on a press elsewhere).
#define SHEET_BUTTONS "windowButtons\nminimise\nwindowButtons"
#define SHEET_CHECKS SHEET_BUTTONS "\ndragStrip 300"

const QuitRow kQuitRows[] = {
    {"PlaygroundWithAStoredProject", "",
     "tool videoEditor\nclick Create new Playground\nwait VideoEditor\ndrop {clip}\nwait ClipWidget\n"
     "click Close\ngone VideoEditor\nclickClass OutlinedTextButton\nwait ClipWidget\nkey Space\nclick Close\n"
     "gone VideoEditor"},
    {"VideoPlayer", "",
     "tool videoCompressor\ndrop {clip}\nclickClass HoverThumbnail\nwait VideoPlayerScreen\nkey Escape\n"
     "gone VideoPlayerScreen"},
    {"AudioPlayer", "",
     "tool audioConverter\ndrop {song}\nclickClass HoverAudioThumbnail\nwait AudioPlayerScreen\nclickAt 400 300\n"
     "gone AudioPlayerScreen"},
    {"ImageViewer", "",
     "tool imageCompressor\ndrop {still}\nclickClass HoverImageThumbnail\nwait ImageViewScreen\nclick Close\n"
     "gone ImageViewScreen"},
    {"AudioTrimEditor", "{song}",
     "click Trim\nwait AudioTrimEditor\nclick Close\ngone AudioTrimEditor\nkey Escape\ngone OpenedFileDialog"},
    {"VideoTrimEditor", "{clip}",
     "click Trim\nwait VideoTrimEditor\ngone trimLoading\nclick Close\ngone VideoTrimEditor\nkey Escape\ngone "
     "OpenedFileDialog"},
    {"ImageEditor", "{still}",
     "click Edit\nwait ImageEditorScreen\nclick Back\ngone ImageEditorScreen\nkey Escape\ngone OpenedFileDialog"},
    {"RunningTask", "", "tool videoCompressor\ndrop {clip}\nclickClass PageActionButton\nwaitFile {running}", true},
    // A full-window sheet left open: the window's buttons show over it and work (minimise, then
    // the close), and the window still moves by its top strip.
    {"OverThePlayground", "",
     "tool videoEditor\nclick Create new Playground\nwait VideoEditor\ndrop {clip}\nwait ClipWidget\n" SHEET_CHECKS},
    {"OverTheVideoPlayer", "",
     "tool videoCompressor\ndrop {clip}\nclickClass HoverThumbnail\nwait VideoPlayerScreen\n" SHEET_CHECKS},
    {"OverTheAudioPlayer", "",
     "tool audioConverter\ndrop {song}\nclickClass HoverAudioThumbnail\nwait AudioPlayerScreen\n" SHEET_CHECKS
     "\nwait AudioPlayerScreen"},
    {"OverTheImageViewer", "",
     "tool imageCompressor\ndrop {still}\nclickClass HoverImageThumbnail\nwait ImageViewScreen\n" SHEET_CHECKS},
    {"OverTheAudioTrimEditor", "{song}", "click Trim\nwait AudioTrimEditor\n" SHEET_CHECKS},
    {"OverTheVideoTrimEditor", "{clip}", "click Trim\nwait VideoTrimEditor\ngone trimLoading\n" SHEET_CHECKS},
    {"OverTheImageEditor", "{still}", "click Edit\nwait ImageEditorScreen\n" SHEET_CHECKS},
};

#undef SHEET_CHECKS
#undef SHEET_BUTTONS

// The threads of a program that did not end, by name: where it waits.
QString quitThreadNames(qint64 pid) {
  QStringList names;
  for (const QString& task :
       QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(QStringLiteral("/proc/%1/task/%2/comm").arg(pid).arg(task));
    if (comm.open(QIODevice::ReadOnly)) names << QString::fromUtf8(comm.readAll()).trimmed();
  }
  return names.join(QStringLiteral(", "));
}

class QuitTest : public ::testing::TestWithParam<QuitRow> {
 protected:
  void SetUp() override {
    if (!screen_driver::onXServer()) GTEST_SKIP() << "needs an X display (xvfb-run with QT_QPA_PLATFORM=xcb)";
    // Whatever the program leaves running when it ends comes to this process, not to init.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  }

  // The row's text with its files made and named.
  QString withFiles(QString text) {
    const QString media = _folder.scratch();
    if (text.contains(QLatin1String("{clip}"))) text.replace("{clip}", fixtures::videoWithTone(media, "clip.mp4"));
    if (text.contains(QLatin1String("{song}"))) text.replace("{song}", fixtures::audioOnly(media, "song.mp3"));
    if (text.contains(QLatin1String("{still}"))) text.replace("{still}", fixtures::stillImage(media, "still.png"));
    text.replace("{running}", runningMark());
    return text;
  }

  QString runningMark() const { return QDir(_folder.scratch()).filePath("encoding"); }

  // An ffmpeg whose task runs (the ones with a progress pipe) mark that they run and then wait
  // until they are stopped; every other run, and ffprobe beside it, is the real program.
  QString slowEncoder() {
    const QString tools = QDir(_folder.scratch()).filePath("tools");
    QDir().mkpath(tools);
    QFile::link(QStringLiteral("/usr/bin/ffprobe"), QDir(tools).filePath("ffprobe"));
    const QString preamble = QStringLiteral(
                                 "case \" $* \" in *' -progress pipe:1 '*) : > '%1'; sleep 600 >/dev/null 2>&1 & "
                                 "SLEEPER=$!; wait \"$SLEEPER\"; exit 0 ;; *) exec /usr/bin/ffmpeg \"$@\" ;; esac")
                                 .arg(runningMark());
    return fake_tools::writeFakeTool(tools, "ffmpeg", 0, preamble).path;
  }

  test_support::AppFolder _folder;
};

TEST_P(QuitTest, ClosingTheWindowEndsTheProgramAndAllItStarted) {
  const QuitRow& row = GetParam();
  onscreen_test::storeFinishedSetup(row.slowEncoder ? slowEncoder() : QStringLiteral("/usr/bin/ffmpeg"));
  const QString opened = withFiles(QString::fromUtf8(row.opened));
  const QString steps = withFiles(QString::fromUtf8(row.steps));
  ASSERT_FALSE(HasFailure()) << "the row's files are made";

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString bin = QCoreApplication::applicationDirPath();
  environment.insert("LD_PRELOAD", bin + "/libtervik_drive_steps_hook.so");
  environment.insert("TERVIK_DRIVE_STEPS", steps);
  QProcess program;
  program.setProcessEnvironment(environment);
  // Read as it comes: a full pipe would hold the program.
  program.setProcessChannelMode(QProcess::MergedChannels);
  QString said;
  qint64 closedAt = -1;
  QObject::connect(&program, &QProcess::readyReadStandardOutput, [&] {
    said += QString::fromUtf8(program.readAllStandardOutput());
    const qsizetype at = said.indexOf(QLatin1String("closing the window at "));
    if (closedAt < 0 && at >= 0) closedAt = said.mid(at + 22).section(QLatin1Char('\n'), 0, 0).toLongLong();
  });
  program.start(bin + "/Tervik", opened.isEmpty() ? QStringList() : QStringList{opened});
  ASSERT_TRUE(program.waitForStarted());

  // A generous bound for the steps on a loaded machine; then the bound the program has to end.
  waitUntil([&] { return closedAt >= 0 || program.state() == QProcess::NotRunning; }, 240000);
  const bool ended = waitUntil([&] { return program.state() == QProcess::NotRunning; }, closedAt >= 0 ? 10000 : 0);
  const qint64 endedAt =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  const QString threads = ended ? QString() : quitThreadNames(program.processId());
  if (!ended) {
    program.kill();
    program.waitForFinished(10000);
  }
  said += QString::fromUtf8(program.readAllStandardOutput());
  const QStringList left = onscreen_test::takeLeftPrograms();

  ASSERT_GE(closedAt, 0) << "the steps ran to the window's close button:\n" << said.toStdString();
  EXPECT_TRUE(ended) << "the program still runs 10 s after its window closed; its threads: " << threads.toStdString();
  if (ended) {
    std::cout << "[ quit ] " << row.name << ": from the close to the end " << endedAt - closedAt << " ms\n";
    RecordProperty("closeToEndMs", static_cast<int>(endedAt - closedAt));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << said.toStdString();
  }
  EXPECT_TRUE(left.isEmpty()) << "left running: " << left.join(QStringLiteral("; ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, QuitTest, ::testing::ValuesIn(kQuitRows),
                         [](const ::testing::TestParamInfo<QuitRow>& info) { return std::string(info.param.name); });

}  // namespace
