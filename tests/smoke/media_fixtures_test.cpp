#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/media_fixtures.h"
#include "support/scoped_environment.h"

TEST(MediaFixtures, EveryFixtureIsWritten) {
  QTemporaryDir dir;
  EXPECT_FALSE(fixtures::videoWithTone(dir.path()).isEmpty());
  EXPECT_FALSE(fixtures::videoOnly(dir.path()).isEmpty());
  EXPECT_FALSE(fixtures::audioOnly(dir.path()).isEmpty());
  EXPECT_FALSE(fixtures::mp3WithCover(dir.path()).isEmpty());
  EXPECT_FALSE(fixtures::videoWithSubtitle(dir.path()).isEmpty());
  EXPECT_FALSE(fixtures::videoWithDataStream(dir.path()).isEmpty());
  EXPECT_FALSE(fixtures::stillImage(dir.path()).isEmpty());
}

namespace {

// The files the kept folder holds (its part files gone).
QStringList keptResults(const QString& folder) { return QDir(folder).entryList(QDir::Files); }

QStringList toneArgs(const QString& output) {
  return {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.2", output};
}

}  // namespace

// What a test process keeps for the others is what the program would have made or said for the
// file at hand: the same content under another name or folder is read once, and its paths are
// the reader's own; other content, or a path the programs would escape, is run again.
TEST(MediaFixtures, KeptResultsAreTheReadersOwn) {
  QTemporaryDir kept;
  QTemporaryDir work;
  test_support::ScopedEnvironment folder("TERVIK_TEST_MEDIA", kept.path().toUtf8());
  const QDir dir(work.path());
  QDir().mkpath(dir.filePath("a"));
  QDir().mkpath(dir.filePath("b"));

  // Made under two names with one ending: made once, and the same bytes both times.
  ASSERT_TRUE(fixtures::runTool("/usr/bin/ffmpeg", toneArgs(dir.filePath("a/tone.wav"))));
  ASSERT_TRUE(fixtures::runTool("/usr/bin/ffmpeg", toneArgs(dir.filePath("b/other.wav"))));
  EXPECT_EQ(keptResults(kept.path()).size(), 1);
  QFile first(dir.filePath("a/tone.wav"));
  QFile second(dir.filePath("b/other.wav"));
  ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
  EXPECT_EQ(first.readAll(), second.readAll());
  // Another ending is another format.
  ASSERT_TRUE(fixtures::runTool("/usr/bin/ffmpeg", toneArgs(dir.filePath("a/tone.flac"))));
  EXPECT_EQ(keptResults(kept.path()).size(), 2);

  // What ffmpeg says about an input names it: a copy elsewhere reads its own path.
  ASSERT_TRUE(QFile::copy(dir.filePath("a/tone.wav"), dir.filePath("b/tone.wav")));
  const auto said = [](const QString& input) {
    return QString::fromUtf8(fixtures::toolOutput("/usr/bin/ffmpeg", {"-hide_banner", "-i", input, "-f", "null", "-"},
                                                  QProcess::StandardError));
  };
  const QString saidOfA = said(dir.filePath("a/tone.wav"));
  EXPECT_EQ(keptResults(kept.path()).size(), 3);
  const QString saidOfB = said(dir.filePath("b/tone.wav"));
  EXPECT_EQ(keptResults(kept.path()).size(), 3) << "the same content and name is read once";
  EXPECT_TRUE(saidOfA.contains(dir.filePath("a/tone.wav")));
  EXPECT_TRUE(saidOfB.contains(dir.filePath("b/tone.wav")));
  EXPECT_FALSE(saidOfB.contains(dir.filePath("a/tone.wav")));

  // Other content under the same name is run again.
  ASSERT_TRUE(fixtures::runTool("/usr/bin/ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                    "sine=frequency=880:duration=0.2", dir.filePath("b/tone.wav")}));
  said(dir.filePath("b/tone.wav"));
  EXPECT_EQ(keptResults(kept.path()).size(), 5);

  // A name with a quote is said escaped: never kept.
  ASSERT_TRUE(QFile::copy(dir.filePath("a/tone.wav"), dir.filePath("b/it's \"tone\".wav")));
  EXPECT_FALSE(said(dir.filePath("b/it's \"tone\".wav")).isEmpty());
  EXPECT_EQ(keptResults(kept.path()).size(), 5);
}
