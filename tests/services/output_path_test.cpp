/*
 * Checks how an output path is made from the input path, the folder choice, the options and the
 * stored naming style. The fixture gives each test a fresh cache and a scratch folder, and its
 * outputPath helper notes every path it hands out, because a name stays taken from the moment it
 * is handed out until it is released. Tests of another style must store that style before they ask
 * for a path. The tests at the end call the text helpers directly and need neither cache nor
 * folder.
 */
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "services/services_test_util.h"
#include "support/app_folder.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/output_path.h"

using services_test::awaitTask;

namespace {

class OutputPathTest : public ::testing::Test {
 protected:
  // The reset comes before init so that no setting of an earlier test, such as another naming
  // style, reaches this one.
  void SetUp() override {
    Cache::resetForTesting();
    awaitTask(Cache::init());
    root = folder.scratch();
  }
  // Names are given back one by one, apart from the cache reset. The list can hold a path that the
  // test has already released, or the same path twice, so a repeated release has to be harmless.
  void TearDown() override {
    for (const QString& path : handedOut) releaseOutputPath(path);
    Cache::resetForTesting();
  }

  QString dir(const QString& name) {
    const QString path = root + "/" + name;
    QDir().mkpath(path);
    return path;
  }
  // Returns void because ASSERT_TRUE can only be used in such a function; a failed open ends this
  // helper but not the test that called it. Opening for writing is enough to create the empty
  // file.
  static void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // A path is noted only after the task has succeeded; when it throws, there is nothing to give
  // back.
  QString outputPath(const QString& input, const QString& folderChoice, OutputPathOptions options = {}) {
    const QString path = awaitTask(getOutputPath(input, folderChoice, options));
    handedOut << path;
    return path;
  }
  void useStyle(const QString& style) { awaitTask(Cache::settingsBox().put("outputFileName", style)); }

  test_support::AppFolder folder;
  QString root;
  QStringList handedOut;
};

// Matches a time stamp together with the dot of the extension after it, as in
// "_202401311530-45123p.mp4".
const QRegularExpression stampSuffix(QStringLiteral("_\\d{12}-\\d{5}p\\."));

TEST_F(OutputPathTest, CounterStyleFollowsTheNamingTable) {
  const QString m = dir("m");
  const QString v = dir("v");
  // The only file on disk here; the inputs need not exist. It makes the second row skip a number:
  // "song_(1).flac" loses its counter, "song_(1).mp3" is found taken, and the result is
  // "song_(2).mp3". The first row still gets 1, because "song_(1).flac" is free.
  touch(m + "/song_(1).mp3");
  struct Case {
    QString input;
    QString folder;
    OutputPathOptions options;
    QString expected;
  };
  // Some rows hold a rule of their own: "a.b.mp4" loses only its last extension, the format "copy"
  // keeps the input's extension, an empty rename falls back to the input's name, and an old time
  // stamp is taken off before the counter is added.
  const std::vector<Case> cases = {
      {m + "/song.flac", "Same as input", {}, m + "/song_(1).flac"},
      {m + "/song_(1).flac", "Same as input", {.selectedFormat = "mp3"}, m + "/song_(2).mp3"},
      {v + "/a.b.mp4", "Same as input", {}, v + "/a.b_(1).mp4"},
      {v + "/clip.mov", "Same as first input", {.selectedFormat = "copy"}, v + "/clip_(1).mov"},
      {v + "/one.mkv", "Same as input", {.rename = "merged_file", .selectedFormat = "mp4"}, v + "/merged_file_(1).mp4"},
      {v + "/two.mkv", "Same as input", {.rename = "", .selectedFormat = "gif"}, v + "/two_(1).gif"},
      {v + "/x_202401311530-45123p.webm", "Same as input", {}, v + "/x_(1).webm"},
      {v + "/film.mp4", root + "/out", {}, root + "/out/film_(1).mp4"},
  };
  // Names stay taken from row to row, so a new row must not expect a path that an earlier row
  // already got.
  for (const Case& test : cases) {
    EXPECT_EQ(outputPath(test.input, test.folder, test.options), test.expected) << test.input.toStdString();
  }
}

TEST_F(OutputPathTest, TheCounterLooksOnlyAtNamesWithTheChosenExtension) {
  const QString m = dir("m");
  // This file would push a FLAC output to number 2, but the output here is a WAV, for which number
  // 1 is free.
  touch(m + "/song_(1).flac");
  EXPECT_EQ(outputPath(m + "/song.flac", "Same as input", {.selectedFormat = "wav"}), m + "/song_(1).wav");
}

TEST_F(OutputPathTest, AfterAHundredNumberedFilesTheTimeStampIsUsed) {
  const QString v = dir("v");
  // Takes every counter from 1 to 100, so that the search for a free number has to give up.
  for (int i = 1; i <= 100; ++i) touch(QString("%1/clip_(%2).mp4").arg(v).arg(i));
  const QString path = outputPath(v + "/clip.mp4", "Same as input");
  EXPECT_TRUE(path.startsWith(v + "/clip_")) << path.toStdString();
  EXPECT_TRUE(path.contains(stampSuffix)) << path.toStdString();
  EXPECT_TRUE(path.endsWith(".mp4"));
}

TEST_F(OutputPathTest, TimestampStyleReplacesAnOldStamp) {
  useStyle("Timestamp");
  const QString v = dir("v");
  const QString path = outputPath(v + "/a_202401311530-45123p.mp4", "Same as input");
  // The folder is escaped because its path may hold characters with a meaning in a pattern. The
  // anchors leave room for just one stamp after "a".
  EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(v) + "/a_\\d{12}-\\d{5}p\\.mp4$").match(path).hasMatch())
      << path.toStdString();
  // The pattern above would also match the unchanged old name, so this line is what shows that the
  // stamp is a new one.
  EXPECT_FALSE(path.contains("202401311530-45123p"));
}

TEST_F(OutputPathTest, AnyStyleOtherThanTheCounterGivesTimeStamps) {
  // A stored text that is no known style is not an error and does not fall back to the counter.
  useStyle("Something else");
  const QString v = dir("v");
  EXPECT_TRUE(outputPath(v + "/a.mp4", "Same as input").contains(stampSuffix));
}

TEST_F(OutputPathTest, DefaultFolderComesFromTheSettingAndFailsWithoutIt) {
  const QString v = dir("v");
  // While "outputDir" is absent the choice "Default" has no folder to resolve to, so the task
  // throws. The same input works below once the setting is stored.
  EXPECT_ANY_THROW(awaitTask(getOutputPath(v + "/a.mp4", "Default")));
  const QString out = dir("default-out");
  awaitTask(Cache::settingsBox().put("outputDir", out));
  EXPECT_EQ(outputPath(v + "/a.mp4", "Default"), out + "/a_(1).mp4");
}

TEST_F(OutputPathTest, OutputsOfOneBatchNeverShareAName) {
  const QString x = dir("x");
  const QString y = dir("y");
  const QString out = dir("out");
  // Two inputs with the same base name into one folder, and one file queued twice.
  EXPECT_EQ(outputPath(x + "/a.mp4", out), out + "/a_(1).mp4");
  // No file was written for the first output, so only its being handed out makes number 1 taken
  // here.
  EXPECT_EQ(outputPath(y + "/a.mp4", out), out + "/a_(2).mp4");
  EXPECT_EQ(outputPath(x + "/b.mp4", "Same as input"), x + "/b_(1).mp4");
  EXPECT_EQ(outputPath(x + "/b.mp4", "Same as input"), x + "/b_(2).mp4");

  // A task that ended gives its name back; one whose file now exists keeps it taken.
  releaseOutputPath(out + "/a_(1).mp4");
  // Number 1 was released and has no file, so the search from 1 finds it again although number 2
  // is still held.
  EXPECT_EQ(outputPath(x + "/a.mp4", out), out + "/a_(1).mp4");
  touch(x + "/b_(1).mp4");
  releaseOutputPath(x + "/b_(1).mp4");
  // Number 1 is taken by the file on disk and number 2 by the earlier hand-out, which was not
  // released, so 3 is the first free one.
  EXPECT_EQ(outputPath(x + "/b.mp4", "Same as input"), x + "/b_(3).mp4");
}

TEST_F(OutputPathTest, TimeStampedOutputsOfOneBatchNeverShareAName) {
  useStyle("Timestamp");
  const QString v = dir("v");
  QStringList paths;
  // The calls follow each other at once and may fall within one millisecond, where the clock alone
  // would give the same stamp twice.
  for (int i = 0; i < 5; ++i) paths << outputPath(v + "/same.mp4", "Same as input");
  paths.removeDuplicates();
  EXPECT_EQ(paths.size(), 5);
}

// A file name takes at most 255 bytes. A long input name loses whole characters at its end, as few
// as needed (letters of one to four bytes in UTF-8), and keeps its counter or time stamp and the
// extension, in both naming styles and for every tool's extension or new base name.
TEST_F(OutputPathTest, ALongNameLosesWholeCharactersUntilItFitsAndKeepsItsSuffix) {
  const QString v = dir("v");
  // Each of these names fills the limit exactly: 247 letters, 4 bytes of counter and 4 of
  // extension make 255. Number 10 needs a fifth byte for the counter, so only 246 letters can
  // stay.
  for (int i = 1; i <= 9; ++i) {
    // Nine names taken, as earlier runs leave them, so the next counter is 10.
    touch(v + "/" + QString(247, 'n') + outputCounterSuffix(i) + ".mp4");
  }
  struct Case {
    const char* name;
    QString stem;
    const char* style;
    OutputPathOptions options;
    QString tail;  // what ends the name: the suffix and the extension, or a pattern of them
  };
  // The stamp takes 20 bytes, so with ".mp4" 231 are left for the stem: 115 two-byte letters, or
  // 230 bytes.
  const QString stamp = "_\\d{12}-\\d{5}p";
  const std::vector<Case> cases = {
      {"one-byte letters", QString(251, 'a'), "Incremental counter", {}, "_\\(1\\)\\.mp4"},
      {"two-byte letters", QString(125, QChar(0xE9)), "Incremental counter", {}, "_\\(1\\)\\.mp4"},
      {"three-byte letters", QString(84, QChar(0x65E5)), "Incremental counter", {}, "_\\(1\\)\\.mp4"},
      {"four-byte letters", QString("\U0001F600").repeated(63), "Incremental counter", {}, "_\\(1\\)\\.mp4"},
      {"a two-digit counter", QString(251, 'n'), "Incremental counter", {}, "_\\(10\\)\\.mp4"},
      {"time stamp", QString(125, QChar(0xE9)), "Timestamp", {}, stamp + "\\.mp4"},
      {"longer extension", QString("\U0001F600").repeated(63), "Timestamp", {.selectedFormat = "webm"},
       stamp + "\\.webm"},
      {"a tool's own base name", "merged_file", "Incremental counter",
       {.rename = "merged_file", .selectedFormat = "gif"}, "_\\(1\\)\\.gif"},
  };
  for (const Case& c : cases) {
    // The style stays stored between rows, so each row sets its own and does not depend on the row
    // before it.
    SCOPED_TRACE(c.name);
    useStyle(c.style);
    const QString path = outputPath(v + "/" + c.stem + ".mp4", "Same as input", c.options);
    const QString name = QFileInfo(path).fileName();
    const QByteArray bytes = name.toUtf8();
    EXPECT_LE(bytes.size(), 255);
    // A character cut in the middle would not survive the way to UTF-8 and back.
    EXPECT_EQ(QString::fromUtf8(bytes), name);
    EXPECT_TRUE(name.isValidUtf16()) << "no half of a pair of surrogates";
    // The first group is what was kept of the stem, the second the suffix with the extension. The
    // tail is a pattern already, which is why its brackets and dots are escaped in the table.
    const QRegularExpressionMatch m = QRegularExpression("^(.*)(" + c.tail + ")$").match(name);
    ASSERT_TRUE(m.hasMatch()) << name.toStdString();
    const QString kept = m.captured(1);
    EXPECT_TRUE(c.stem.startsWith(kept)) << "the start of the name, whole characters";
    // False for a stem that fits whole, such as "merged_file", where nothing was cut and there is
    // nothing more to check.
    if (kept.size() < c.stem.size()) {
      // One more character of the stem would not have fitted.
      const qsizetype next = c.stem.at(kept.size()).isHighSurrogate() ? 2 : 1;
      // Guards against cutting too much. With two-byte letters 123 are kept, 246 bytes plus 8 for
      // the tail; a 124th would give 256.
      EXPECT_GT((c.stem.left(kept.size() + next) + m.captured(2)).toUtf8().size(), 255);
    }
  }
}

TEST(RemoveCharactersTest, KeepsLettersOfAnyScriptDigitsAndUnderscores) {
  struct Case {
    QString name;
    QString withoutStamp;
  };
  const std::vector<Case> cases = {
      {"My Clip (Final)!", "myclipfinal"},
      {"Café_Été 2", "café_été2"},
      {"  Ünïcödé — «quotes» ", "ünïcödéquotes"},
      {"日本語 ファイル.mov", "日本語ファイルmov"},
      {"a\u200Db", "a\u200Db"},  // join control kept
      {"", ""},
  };
  // With false as the second argument no stamp is added, so the results can be compared exactly.
  // The text is put in lower case, and spaces, punctuation and dots are dropped.
  for (const Case& test : cases) {
    EXPECT_EQ(removeCharacters(test.name, false), test.withoutStamp) << test.name.toStdString();
  }
  // Without the second argument an underscore and 14 digits follow the name. They depend on the
  // clock, so only their shape is checked.
  const QString stamped = removeCharacters("My Clip (Final)!");
  EXPECT_TRUE(QRegularExpression("^myclipfinal_\\d{14}$").match(stamped).hasMatch()) << stamped.toStdString();
}

TEST(OutputSuffixTest, TheSuffixesAreWhatTheRemoversTakeOff) {
  EXPECT_EQ(outputCounterSuffix(1), "_(1)");
  EXPECT_EQ(outputCounterSuffix(100), "_(100)");
  // Seconds and milliseconds run together, in any locale.
  const QDateTime time(QDate(2024, 1, 3), QTime(9, 5, 7, 45));
  // The date, hour and minute give the first 12 digits; second 7 and millisecond 45 are padded to
  // "07" and "045".
  EXPECT_EQ(outputStampSuffix(time), "_202401030905-07045p");
  // What one helper adds the other must take off again, or a file converted repeatedly would
  // collect suffixes.
  EXPECT_EQ(removeSuffix("a" + outputCounterSuffix(42)), "a");
  EXPECT_EQ(remove12DigitSuffix("a" + outputStampSuffix(time)), "a");
}

TEST(RemoveSuffixTest, RemovesOnlyOneSuffixAtTheVeryEnd) {
  EXPECT_EQ(removeSuffix("clip_(12)"), "clip");
  EXPECT_EQ(removeSuffix("clip_(1)_(2)"), "clip_(1)");
  EXPECT_EQ(removeSuffix("clip_(1) copy"), "clip_(1) copy");
  EXPECT_EQ(removeSuffix("clip_()"), "clip_()");
  EXPECT_EQ(removeSuffix("clip_(١)"), "clip_(١)");  // ASCII digits only
  EXPECT_EQ(remove12DigitSuffix("a_202401311530-45123p"), "a");
  // The closing letter must be a small p, and the next line has only 11 digits before the dash;
  // both names stay whole.
  EXPECT_EQ(remove12DigitSuffix("a_202401311530-45123P"), "a_202401311530-45123P");
  EXPECT_EQ(remove12DigitSuffix("a_20240131153-45123p"), "a_20240131153-45123p");
}

}  // namespace
