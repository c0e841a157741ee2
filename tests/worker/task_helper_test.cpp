#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "support/app_folder.h"
#include "support/camera_media.h"
#include "support/fake_tools.h"
#include "support/media_fixtures.h"
#include "utils/task_helper/task_helper.h"
#include "utils/task_helper/task_helper_base.h"
#include "utils/task_helper/task_helper_session.h"
#include "utils/task_helper/video_stream.h"
#include "worker_test_support.h"

using namespace std::chrono_literals;
using fake_tools::writeFakeTool;
using worker_test::collectReports;

namespace {

// Gives each test its own folder and report collector. Programs, media and the helper's support
// folder all live under that folder, so nothing carries over between tests.
class TaskHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Collects from before the helper exists, so a test that expects zero reports also covers
    // initialization.
    reports = collectReports();
  }

  // Some tests move the process into the temporary folder. The working directory is shared by the
  // whole process, so it is put back here, before the folder member is destroyed.
  void TearDown() override { QDir::setCurrent(cwd); }

  // A runner whose ffmpeg is `ffmpeg` (ffprobe beside it) and magick is `magick`.
  TaskHelperBase runner(const QString& ffmpeg, const QString& magick = "/usr/bin/convert") {
    TaskHelperBase helper;
    // Runs the coroutine to its end, so a test gets a helper whose paths and folders are already
    // set. The first argument is the support folder, in which the application folder is made.
    QCoro::waitFor(helper.initialize(dir.filePath("support"), ffmpeg, magick, dir.path()));
    return helper;
  }

  QString path(const QString& name) const { return dir.filePath(name); }

  // Read when the fixture is constructed, before a test body can change the directory.
  const QString cwd = QDir::currentPath();
  QTemporaryDir dir;
  std::shared_ptr<worker_test::ReportCollector> reports;
};

}  // namespace

// The getters must answer with a text even when no path was ever set, while the folder stays an
// empty optional.
TEST_F(TaskHelperTest, PathGettersGiveFallbackTextsBeforeInitialize) {
  const TaskHelperBase helper;
  EXPECT_EQ(helper.getFFmpeg(), "not found");
  EXPECT_EQ(helper.getFFprobe(), "not found");
  EXPECT_EQ(helper.getMagick(), "no found");
  EXPECT_FALSE(helper.thumbnailsDir.has_value());
}

TEST_F(TaskHelperTest, InitializeDerivesFfprobeBesideFfmpeg) {
  // Only the last part of the path changes. A bare "ffmpeg" has no folder, so it gives a bare
  // "ffprobe".
  const std::vector<std::pair<QString, QString>> cases = {
      {"/usr/local/bin/ffmpeg", "/usr/local/bin/ffprobe"},
      {"ffmpeg", "ffprobe"},
      {"/home/me/.local/bin/ffmpeg", "/home/me/.local/bin/ffprobe"},
  };
  for (const auto& [ffmpeg, ffprobe] : cases) {
    const TaskHelperBase helper = runner(ffmpeg, "/usr/bin/convert");
    EXPECT_EQ(helper.getFFmpeg(), ffmpeg);
    EXPECT_EQ(helper.getFFprobe(), ffprobe);
    EXPECT_EQ(helper.getMagick(), "/usr/bin/convert");
  }
}

TEST_F(TaskHelperTest, InitializeMakesTheThreeFoldersOnlyWhereMissing) {
  const TaskHelperBase helper = runner("ffmpeg");
  EXPECT_EQ(*helper.appDir, path("support/Tervik"));
  EXPECT_EQ(*helper.thumbnailsDir, path("support/Tervik/thumbnails"));
  for (const char* folder : {"support/Tervik", "support/Tervik/thumbnails", "support/Tervik/data"}) {
    EXPECT_TRUE(QFileInfo(path(folder)).isDir()) << folder;
  }
  // Existing folders and what they hold stay as they are.
  QFile keep(path("support/Tervik/data/keep.txt"));
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.close();
  // A second start over the same tree must neither fail nor clear it.
  runner("ffmpeg");
  EXPECT_TRUE(QFile::exists(path("support/Tervik/data/keep.txt")));
}

// A folder cannot be made below a plain file, so initialization has to throw instead of leaving a
// helper without its folders.
TEST_F(TaskHelperTest, InitializeFailsWhenAFolderCannotBeMade) {
  QFile blocker(path("blocked"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the support folder should be
  blocker.close();
  TaskHelperBase helper;
  EXPECT_THROW(worker_test::await(helper.initialize(path("blocked"), "ffmpeg", "convert", dir.path())),
               std::runtime_error);
}

TEST_F(TaskHelperTest, RunAsyncPutsTheFiveFixedArgumentsFirst) {
  const auto fake = writeFakeTool(dir.path(), "ffmpeg");
  TaskHelperBase helper = runner(fake.path);
  auto session = QCoro::waitFor(helper.runAsync({"-ss", "in.mp4", "out.mp4"}, nullptr, 1s));
  EXPECT_EQ(QCoro::waitFor(session->waitForExit()), 0);
  // "pipe:1" sends ffmpeg's progress to standard output, where the helper reads it, and "-y" lets
  // it overwrite the output without asking. Input options such as "-ss" only work ahead of their
  // input, so the caller's arguments must follow in unchanged order.
  const QStringList expected = {"-hwaccel", "auto", "-progress", "pipe:1", "-y", "-ss", "in.mp4", "out.mp4"};
  ASSERT_EQ(fake.runs().size(), 1);
  EXPECT_EQ(fake.runs()[0], expected);
}

// A percentage is the reported output time over the duration passed to runAsync: 2.5 s of 5 s
// gives 50, and 5 s gives 100. The pause between the two blocks lets them arrive apart. The time
// of 1 s on standard error would be 20 percent, but the count of two samples shows that it is kept
// as text only.
TEST_F(TaskHelperTest, RunAsyncHandsProgressSamplesOnAndKeepsBothTexts) {
  const auto fake = writeFakeTool(dir.path(), "ffmpeg");
  TaskHelperBase helper = runner(fake.path);
  std::vector<Statistics> samples;
  auto session = QCoro::waitFor(helper.runAsync(
      {"fake:out", "out_time=00:00:02.500000\\nprogress=continue\\n", "fake:sleep", "0.2", "fake:out",
       "out_time=00:00:05.000000\\nprogress=end\\n", "fake:err", "frame=  5 fps=1 size=1kB time=00:00:01.00\\r"},
      [&](const Statistics& s) { samples.push_back(s); }, 5s));
  EXPECT_EQ(QCoro::waitFor(session->waitForExit()), 0);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_DOUBLE_EQ(samples[0].percentage, 50.0);
  EXPECT_DOUBLE_EQ(samples[1].percentage, 100.0);
  EXPECT_TRUE(session->stdout().contains("progress=end"));
  EXPECT_TRUE(session->stderr().contains("frame=  5"));
}

// The octal escapes are the bytes themselves: 0303 is C3, 0251 is A9 and 0377 is FF. A decoder
// that started afresh with each read would turn the split "é" into replacement characters. EF BF
// BD in the expected texts is U+FFFD, one for each bad byte, with the text around it intact.
TEST_F(TaskHelperTest, OutputIsDecodedStatefullyAndMalformedBytesAreReplaced) {
  const auto fake = writeFakeTool(dir.path(), "ffmpeg");
  TaskHelperBase helper = runner(fake.path);
  // "é" is C3 A9: its two bytes arrive in two reads; FF is never valid UTF-8.
  auto session = QCoro::waitFor(helper.runAsync({"fake:err", "caf\\0303", "fake:sleep", "0.2", "fake:err",
                                                 "\\0251 \\0377 ok\\n", "fake:out", "\\0377progress=end\\n"},
                                                nullptr, 1s));
  EXPECT_EQ(QCoro::waitFor(session->waitForExit()), 0);
  EXPECT_EQ(session->stderr(), QString::fromUtf8("café \xEF\xBF\xBD ok\n"));
  EXPECT_EQ(session->stdout(), QString::fromUtf8("\xEF\xBF\xBDprogress=end\n"));
}

TEST_F(TaskHelperTest, RunAsyncFailsWhenFfmpegCannotBeStarted) {
  // Qt creates the file without execute permission, so it exists but cannot be run; the other path
  // does not exist at all.
  QFile notExecutable(path("ffmpeg-plain"));
  ASSERT_TRUE(notExecutable.open(QIODevice::WriteOnly));
  notExecutable.write("#!/bin/sh\n");
  notExecutable.close();
  for (const QString& program : {path("missing/ffmpeg"), path("ffmpeg-plain")}) {
    TaskHelperBase helper = runner(program);
    EXPECT_THROW(worker_test::await(helper.runAsync({"x"}, nullptr, 1s)), std::runtime_error) << program.toStdString();
  }
  // A helper that was never initialized has no program to start and must throw as well. The
  // temporary lives until the whole expression ends, so it outlasts the awaited call.
  EXPECT_THROW(worker_test::await(TaskHelperBase().runAsync({"x"}, nullptr, 1s)), std::runtime_error);
}

// ImageMagick 7 takes "convert" as a subcommand of magick, while the convert program would read
// the same word as an input file. The word is therefore dropped only when the program is convert
// and the word comes first: in second place it stays, and an empty list stays empty.
TEST_F(TaskHelperTest, MagickArgumentsDropALeadingConvertOnlyForConvert) {
  struct Case {
    QString program;
    QStringList args;
    QStringList expected;
  };
  const std::vector<Case> cases = {
      {"/usr/bin/convert", {"convert", "a.png", "b.png"}, {"a.png", "b.png"}},
      {"/usr/bin/convert", {"a.png", "b.png"}, {"a.png", "b.png"}},
      {"/usr/local/bin/magick", {"convert", "a.png", "b.png"}, {"convert", "a.png", "b.png"}},
      {"/usr/local/bin/magick", {"a.png", "b.png"}, {"a.png", "b.png"}},
      {"/usr/bin/convert", {"a.png", "convert", "b.png"}, {"a.png", "convert", "b.png"}},
      {"/usr/bin/convert", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TaskHelperBase::magickArguments(c.program, c.args), c.expected)
        << c.program.toStdString() << " " << c.args.join(' ').toStdString();
  }
}

TEST_F(TaskHelperTest, RunMagickStartsTheProgramWithTheArgumentsUnchanged) {
  const auto fake = writeFakeTool(dir.path(), "magick");
  TaskHelperBase helper = runner("ffmpeg", fake.path);
  const QStringList args = {"convert", "in.png", "-resize", "50%", "out.png"};
  auto session = QCoro::waitFor(helper.runMagick(args, nullptr));
  EXPECT_EQ(QCoro::waitFor(session->waitForExit()), 0);
  ASSERT_EQ(fake.runs().size(), 1);
  EXPECT_EQ(fake.runs()[0], args);
}

// A queue keeps the folder of a run that ended well for its next run instead of making one per
// run; a failed run's folder goes at once, and the kept one goes, with whatever is left in it,
// once the queue stops keeping it.
TEST_F(TaskHelperTest, AKeptRunFolderServesTheNextRunAndGoesWhenNoLongerKept) {
  const auto fake = writeFakeTool(dir.path(), "magick", 0, "printf '%s' \"$MAGICK_TEMPORARY_PATH\"");
  TaskHelperBase helper = runner("ffmpeg", fake.path);
  const QString root = *helper.magickTempDir;
  // Reads the disk anew at each call, so the checks see the folders as they are at that moment.
  const auto folders = [&] { return QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot); };
  // The folder a run was given, and its exit code.
  const auto run = [&](const QStringList& args) {
    // The session goes out of scope when the lambda returns, so the folder checks below look at
    // the state after the run is over.
    auto session = QCoro::waitFor(helper.runMagick(args, nullptr));
    const int exitCode = QCoro::waitFor(session->waitForExit());
    return std::make_pair(session->stdout(), exitCode);
  };
  // The setting belongs to the thread, not to the helper, so it has to be switched off again at
  // the end of the test.
  TaskHelperSession::keepSpareScratchOnThisThread(true);
  const auto [first, firstExit] = run({"in.png", "out.png"});
  EXPECT_EQ(firstExit, 0);
  ASSERT_TRUE(first.startsWith(root + "/")) << first.toStdString();
  EXPECT_EQ(run({"in.png", "out.png"}).first, first);
  EXPECT_EQ(folders(), QStringList({QFileInfo(first).fileName()}));

  // The failing run is given the kept folder, as the comparison with the first one shows, and its
  // failure removes that folder, leaving none.
  const auto [failed, failedExit] = run({"in.png", "fake:exit", "3"});
  EXPECT_EQ(failedExit, 3);
  EXPECT_EQ(failed, first);
  EXPECT_EQ(folders(), QStringList());

  const QString kept = run({"in.png", "out.png"}).first;
  ASSERT_FALSE(kept.isEmpty());
  // A file left inside means that removing an empty directory would not be enough: the folder has
  // to go with its contents.
  test_support::writeFile(kept + "/magick-left");
  TaskHelperSession::keepSpareScratchOnThisThread(false);
  EXPECT_EQ(folders(), QStringList());
}

TEST_F(TaskHelperTest, RealConvertRunsATaskWrittenForMagickConvertAndReportsProgress) {
  const QString input = fixtures::stillImage(dir.path(), "in.png", QSize(400, 300));
  ASSERT_FALSE(input.isEmpty());
  TaskHelperBase helper = runner("ffmpeg", "/usr/bin/convert");
  std::vector<Statistics> samples;
  // The leading "convert" has to be dropped before the real convert program starts, or it would be
  // taken for an input file. "-monitor" makes the program print the progress that the samples are
  // read from.
  auto session = QCoro::waitFor(helper.runMagick({"convert", input, "-monitor", "-resize", "50%", path("out.png")},
                                                 [&](const Statistics& s) { samples.push_back(s); }));
  EXPECT_EQ(QCoro::waitFor(session->waitForExit()), 0) << session->stderr().toStdString();
  EXPECT_TRUE(QFile::exists(path("out.png")));
  // convert 6 writes its monitor lines to standard error only.
  EXPECT_FALSE(samples.empty());
  EXPECT_TRUE(session->stderr().contains('%'));
}

// The space, quotes and accented letter in the name check that the path reaches ffprobe whole, as
// a single argument.
TEST_F(TaskHelperTest, ProbeOfAReadableFileGivesItsInformation) {
  const QString video = fixtures::videoWithTone(dir.path(), "a clip 'é' .mp4", 1.0);
  ASSERT_FALSE(video.isEmpty());
  TaskHelperBase helper = runner("ffmpeg");
  const auto info = QCoro::waitFor(helper.runProbe(video));
  ASSERT_TRUE(info.has_value());
  EXPECT_TRUE(info->hasVideo());
  EXPECT_TRUE(info->hasAudio());
  EXPECT_EQ(reports->reports.size(), 0u);
}

// A broadcast whose frames carry no field flag (ffprobe reads "progressive") gets the idet
// reading with its probe; a progressive SD clip is read and left progressive.
TEST_F(TaskHelperTest, ProbeReadsTheFieldsItsLabelLeavesOut) {
  const QString broadcast = fixtures::unflaggedBroadcast(dir.path(), "broadcast.mpg", QSize(720, 576), 1.0);
  const QString progressive = fixtures::ffmpegMade(dir.path(), "progressive.mp4",
                                                   {"-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:duration=1",
                                                    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
  ASSERT_FALSE(broadcast.isEmpty());
  ASSERT_FALSE(progressive.isEmpty());
  TaskHelperBase helper = runner("ffmpeg");
  const auto fields = QCoro::waitFor(helper.runProbe(broadcast));
  ASSERT_TRUE(fields.has_value());
  const VideoStream* woven = fields->firstVideoStream();
  ASSERT_NE(woven, nullptr);
  // The label keeps what ffprobe said, while the idet reading is stored beside it; "tt" means top
  // field first. The stream counts as interlaced although its label says progressive. A missing
  // value becomes "none", which fails the comparison with a readable text.
  EXPECT_EQ(woven->field_order.value_or("none"), "progressive");
  EXPECT_EQ(woven->field_reading.value_or("none"), "tt");
  EXPECT_TRUE(woven->isInterlaced());
  const auto whole = QCoro::waitFor(helper.runProbe(progressive));
  ASSERT_TRUE(whole.has_value());
  // For a progressive picture the reading stays empty, so the label alone stands.
  EXPECT_FALSE(whole->firstVideoStream()->field_reading.has_value());
  EXPECT_FALSE(whole->firstVideoStream()->isInterlaced());
}

TEST_F(TaskHelperTest, ProbeOfAnUnreadableFileGivesNothingAndNoReport) {
  QFile empty(path("-empty.mp4"));  // zero bytes, and a name that looks like an option
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  QFile text(path("notes.mp4"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("just some text");
  text.close();
  TaskHelperBase helper = runner("ffmpeg");
  // The name that starts with a dash is passed as a relative path, so it only resolves from inside
  // the folder.
  QDir::setCurrent(dir.path());
  for (const QString& file : {QString("-empty.mp4"), path("notes.mp4"), path("missing.mp4")}) {
    // An empty file, a text file and a missing file are ordinary answers about the input: an empty
    // result, neither an exception nor a report.
    EXPECT_FALSE(QCoro::waitFor(helper.runProbe(file)).has_value()) << file.toStdString();
  }
  EXPECT_EQ(reports->reports.size(), 0u);
}

TEST_F(TaskHelperTest, ProbeOutputThatIsNotAReportGivesNothingAndOneFfmpegReport) {
  writeFakeTool(dir.path(), "ffprobe", 0, "printf 'this is not json'; exit 0");
  TaskHelperBase helper = runner(path("ffmpeg"));
  EXPECT_FALSE(QCoro::waitFor(helper.runProbe(path("x.mp4"))).has_value());
  ASSERT_EQ(reports->reports.size(), 1u);
  EXPECT_EQ(reports->reports[0].type, "ffmpeg");
  // The report starts with the raw output, then the separator line; what follows is not compared.
  EXPECT_TRUE(reports->reports[0].stackTrace.startsWith("this is not json\n =======stacktrace======\n "));
}

// A missing ffprobe says nothing about the file, so the call throws where an unreadable file gives
// an empty result.
TEST_F(TaskHelperTest, ProbeThatCannotStartFailsTheCall) {
  TaskHelperBase helper = runner(path("nowhere/ffmpeg"));
  EXPECT_THROW(worker_test::await(helper.runProbe(path("x.mp4"))), std::runtime_error);
}

TEST_F(TaskHelperTest, RunRawCommandReportsOnlyANonZeroExit) {
  struct Case {
    int exitCode;
    size_t reports;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}}) {
    // A fresh collector for each case makes the expected count that of this run alone.
    reports = collectReports();
    const auto fake = writeFakeTool(dir.path(), "ffmpeg", c.exitCode);
    TaskHelperBase helper = runner(fake.path);
    const ProcessResult result = QCoro::waitFor(helper.runRawCommand({"fake:err", "broken", "fake:out", "out"}));
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.stderr, "broken");
    EXPECT_EQ(result.stdout, "out");
    EXPECT_EQ(fake.runs().last().mid(0, 2), QStringList({"-y", "-y"}));
    ASSERT_EQ(reports->reports.size(), c.reports);
    if (c.reports) {
      EXPECT_EQ(reports->reports[0].type, "ffmpeg");
      // In the report, standard error becomes the error and standard output takes the place of the
      // stack trace.
      EXPECT_EQ(reports->reports[0].error, "broken");
      EXPECT_EQ(reports->reports[0].stackTrace, "out");
    }
  }
}

// Both names are relative and are resolved against the working directory. An absolute path begins
// with a slash, so a name such as "-song.mp3" cannot be read as an option. "-an" leaves the sound
// out and "copy" takes the picture stream as it is, without encoding it again.
TEST_F(TaskHelperTest, AlbumCoverArgumentsAreExactAndPathsAbsolute) {
  const auto fake = writeFakeTool(dir.path(), "ffmpeg");
  TaskHelperBase helper = runner(fake.path);
  QDir::setCurrent(dir.path());
  QCoro::waitFor(helper.getAlbumCover("-song.mp3", "cover.jpg"));
  const QStringList expected = {"-y", "-y", "-i", path("-song.mp3"), "-an", "-vcodec", "copy", path("cover.jpg")};
  ASSERT_EQ(fake.runs().size(), 1);
  EXPECT_EQ(fake.runs()[0], expected);
}

TEST_F(TaskHelperTest, AlbumCoverOfRealFilesNeverReports) {
  const QString withCover = fixtures::mp3WithCover(dir.path(), "with cover.mp3", 1.0);
  const QString without = fixtures::audioOnly(dir.path(), "plain.mp3", 1.0);
  ASSERT_FALSE(withCover.isEmpty());
  ASSERT_FALSE(without.isEmpty());
  TaskHelperBase helper = runner("ffmpeg");
  EXPECT_EQ(QCoro::waitFor(helper.getAlbumCover(withCover, path("c1.jpg"))).exitCode, 0);
  EXPECT_GT(QFileInfo(path("c1.jpg")).size(), 0);
  // A song without a picture makes ffmpeg fail, and the caller sees that in the exit code. It
  // files no report, although the same exit from runRawCommand would.
  EXPECT_NE(QCoro::waitFor(helper.getAlbumCover(without, path("c2.jpg"))).exitCode, 0);
  EXPECT_EQ(reports->reports.size(), 0u);
}

TEST_F(TaskHelperTest, EachThreadHasItsOwnInstance) {
  TaskHelper* mine = &TaskHelper::instance();
  EXPECT_EQ(mine, &TaskHelper::instance());
  TaskHelper* other = nullptr;
  std::unique_ptr<QThread> thread(QThread::create([&] { other = &TaskHelper::instance(); }));
  thread->start();
  // Waiting for the thread to end guarantees that the pointer has been written before it is read
  // here. From then on it is only compared, never followed, so it does not matter whether that
  // thread's instance still exists.
  thread->wait();
  EXPECT_NE(other, nullptr);
  EXPECT_NE(other, mine);
}
