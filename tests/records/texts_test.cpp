// The tools' own sentences (page subtitles, all-tools descriptions) are written in sentence case:
// a capital only at the start, in a name, or in a part of a "Crop / Flip / Rotate" title; and a
// menu row that keeps the input's own setting reads the same in every table.

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include "models/tool_catalogue.h"
#include "utils/value_tables.h"

namespace {

// Words that keep their capitals wherever they stand.
const QStringList kTextsNames = {"GIF", "GIFs", "FFmpeg", "ImageMagick", "Tervik"};

// The words after the first that begin with a capital and are neither a name nor a slashed title's part.
QStringList midSentenceCapitals(const QString& sentence) {
  const QStringList words = sentence.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QStringList found;
  for (qsizetype i = 1; i < words.size(); ++i) {
    const QString word = words[i];
    if (!word.front().isUpper() || kTextsNames.contains(word)) continue;
    if (words[i - 1] == QLatin1String("/") || (i + 1 < words.size() && words[i + 1] == QLatin1String("/"))) continue;
    found << word;
  }
  return found;
}

}  // namespace

TEST(ToolTexts, SentencesHaveCapitalsOnlyAtTheirStart) {
  int checked = 0;
  for (const ToolInfo& tool : ToolCatalogue::all()) {
    QStringList sentences{tool.subtitle};
    for (const AllToolsPlace& place : tool.allTools) sentences << place.description;
    for (const QString& sentence : sentences) {
      EXPECT_EQ(midSentenceCapitals(sentence), QStringList()) << sentence.toStdString();
      ++checked;
    }
  }
  EXPECT_GT(checked, 30);
}

TEST(ToolTexts, TheKeepTheInputRowReadsAlikeInEveryTable) {
  const struct {
    const char* table;
    QString name;
  } rows[] = {
      {"containers", videoFormatValues().find("copy")->name},
      {"bit rates", audioBitrateValues().find("copy")->name},
      {"sample rates", audioSampleRateValues().find("copy")->name},
  };
  for (const auto& row : rows) EXPECT_EQ(row.name, QStringLiteral("Same as input")) << row.table;
}
