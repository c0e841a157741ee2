/*
 * Checks how a program path is accepted as ffmpeg or as ImageMagick, by its file name and by a
 * trial run, and how the usual folders are searched. The tests write small fake programs with a
 * chosen exit code into scratch folders and await the check. The record of a fake's runs tells a
 * refusal by name from a failed run. Timeout and folder list are replaced for single tests and
 * restored by the base fixture's TearDown.
 */
#include <chrono>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include "shell/shell_test_support.h"
#include "support/fake_tools.h"
#include "utils/tool_path_test.h"

namespace {

using shell_test::awaitTask;
using fake_tools::writeFakeTool;

class ToolPathTestTest : public shell_test::ShellTest {};

bool testFfmpeg(const QString& path) { return awaitTask(ToolPathTest::testManualFFmpegInstallation(path)); }
bool testMagick(const QString& path) { return awaitTask(ToolPathTest::testManualMagickInstallation(path)); }

}  // namespace

TEST_F(ToolPathTestTest, AProgramPassesExactlyWhenItsHelpRunExitsWithZero) {
  const QString dir = folder("bin");
  struct Case {
    const char* name;
    QString path;
    bool magick;
    bool expected;
  };
  const fake_tools::FakeTool ffmpegOk = writeFakeTool(folder("ok"), "ffmpeg", 0);
  const fake_tools::FakeTool ffmpegFails = writeFakeTool(folder("fails"), "ffmpeg", 1);
  const fake_tools::FakeTool magickOk = writeFakeTool(folder("ok"), "magick", 0);
  const fake_tools::FakeTool convertOk = writeFakeTool(folder("im6"), "convert", 0);
  const fake_tools::FakeTool convertFails = writeFakeTool(folder("im6bad"), "convert", 1);
  const fake_tools::FakeTool locked = writeFakeTool(folder("locked"), "ffmpeg", 0);
  // The file keeps its right name and contents but loses the right to execute, so only starting it
  // can fail.
  QFile::setPermissions(locked.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QDir().mkpath(dir + "/folder/ffmpeg");
  // The last row runs a program of the machine itself, so it needs ImageMagick's convert installed
  // at that path.
  const std::vector<Case> cases = {
      {"exit 0", ffmpegOk.path, false, true},
      {"exit 1", ffmpegFails.path, false, false},
      {"missing", dir + "/nothing/ffmpeg", false, false},
      {"a folder named ffmpeg", dir + "/folder/ffmpeg", false, false},
      {"not executable", locked.path, false, false},
      {"magick, exit 0", magickOk.path, true, true},
      {"convert accepted", convertOk.path, true, true},
      {"convert, exit 1", convertFails.path, true, false},
      {"the system's convert", "/usr/bin/convert", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.magick ? testMagick(c.path) : testFfmpeg(c.path), c.expected) << c.name;
  }
  // One run with the single argument -help: the check neither repeats the run nor passes anything
  // else.
  EXPECT_EQ(ffmpegOk.runs(), QList<QStringList>({{"-help"}}));
}

TEST_F(ToolPathTestTest, AWrongNameFailsWithoutRunningAnything) {
  const QString dir = folder("names");
  // Each of these is an executable that would pass if it ran.
  const QStringList ffmpegNames = {"ffmpeg1", "FFMPEG", "ffmpeg-6", "ffprobe"};
  for (const QString& name : ffmpegNames) {
    const fake_tools::FakeTool tool = writeFakeTool(dir, name, 0);
    EXPECT_FALSE(testFfmpeg(tool.path)) << name.toStdString();
    EXPECT_TRUE(tool.runs().isEmpty()) << name.toStdString();
  }
  // The blank belongs to the file name and is not trimmed away before the comparison.
  const fake_tools::FakeTool trailingBlank = writeFakeTool(dir, "ffmpeg ", 0);
  EXPECT_FALSE(testFfmpeg(trailingBlank.path));
  EXPECT_TRUE(trailingBlank.runs().isEmpty());
  EXPECT_FALSE(testFfmpeg(dir + "/"));
  EXPECT_FALSE(testFfmpeg(""));
  for (const QString& name : QStringList{"Magick", "magick7", "convert.sh", "identify"}) {
    const fake_tools::FakeTool tool = writeFakeTool(dir, name, 0);
    EXPECT_FALSE(testMagick(tool.path)) << name.toStdString();
    EXPECT_TRUE(tool.runs().isEmpty()) << name.toStdString();
  }
  // Quotes are not stripped from the path, so the last part reads convert' and does not match.
  EXPECT_FALSE(testMagick("'/usr/bin/convert'"));
}

TEST_F(ToolPathTestTest, AProgramThatNeverEndsFailsAtTheTimeout) {
  ToolPathTest::setTimeoutForTesting(std::chrono::milliseconds(400));
  // With exec the sleep takes the place of the shell, so ending the started process ends the sleep
  // too and leaves no child behind.
  const fake_tools::FakeTool sleeper = writeFakeTool(folder("slow"), "ffmpeg", 0, "exec sleep 30");
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(testFfmpeg(sleeper.path));
  // The bound lies far above the 400 ms timeout, for slow machines, and far below the 30 seconds
  // of the sleep.
  EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(ToolPathTestTest, AProgramThatReadsItsInputGetsNoneAndEnds) {
  // Reads until its input ends, then exits with 0: with no input it ends at once.
  const fake_tools::FakeTool reader = writeFakeTool(folder("reader"), "magick", 0, "cat > /dev/null");
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(testMagick(reader.path));
  EXPECT_LT(clock.elapsed(), 8000);
}

TEST_F(ToolPathTestTest, TheUsualFoldersComeFirstThenThePathOnce) {
  // SetUp installed an empty list; without a replacement the real folders are computed again.
  ToolPathTest::setAssumedFoldersForTesting(std::nullopt);
  const QByteArray previous = qgetenv("PATH");
  // Only /opt/tools/bin is new here. The relative and the empty entry are skipped, two entries
  // repeat usual folders, and the last one differs from an earlier entry just by its slash.
  qputenv("PATH", "/usr/local/bin:relative/bin:/opt/tools/bin::/usr/bin:/opt/tools/bin/");
  const QStringList folders = ToolPathTest::assumedFolders();
  // PATH is shared by the whole process, so it is put back before the comparison.
  qputenv("PATH", previous);
  EXPECT_EQ(folders, QStringList({"/usr/bin", "/usr/local/bin", "/snap/bin", "/opt/tools/bin"}));
}

TEST_F(ToolPathTestTest, TheProbeTakesTheFirstCandidateThatPasses) {
  const QString a = folder("a"), b = folder("b"), c = folder("c");
  writeFakeTool(a, "ffmpeg", 1);
  writeFakeTool(b, "ffmpeg", 0);
  const fake_tools::FakeTool laterFfmpeg = writeFakeTool(c, "ffmpeg", 0);
  // For ImageMagick, folder a has a working convert, b a failing magick and c a working magick.
  // The search gets to c although a comes first.
  writeFakeTool(a, "convert", 0);
  writeFakeTool(b, "magick", 1);
  writeFakeTool(c, "magick", 0);
  ToolPathTest::setAssumedFoldersForTesting(QStringList{a, b, c});
  EXPECT_EQ(ToolPathTest::assumedFFmpegPaths(), QStringList({a + "/ffmpeg", b + "/ffmpeg", c + "/ffmpeg"}));
  EXPECT_EQ(awaitTask(ToolPathTest::checkOnAssumedFFmpegPaths()), std::optional<QString>(b + "/ffmpeg"));
  EXPECT_TRUE(laterFfmpeg.runs().isEmpty());
  // A working magick anywhere comes before a convert.
  EXPECT_EQ(awaitTask(ToolPathTest::checkOnAssumedMagickPaths()), std::optional<QString>(c + "/magick"));

  // With folder a alone there is no magick, so its convert is taken; its ffmpeg exits with 1, so
  // that search finds nothing.
  ToolPathTest::setAssumedFoldersForTesting(QStringList{a});
  EXPECT_EQ(awaitTask(ToolPathTest::checkOnAssumedMagickPaths()), std::optional<QString>(a + "/convert"));
  EXPECT_EQ(awaitTask(ToolPathTest::checkOnAssumedFFmpegPaths()), std::nullopt);
}
