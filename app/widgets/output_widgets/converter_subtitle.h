#pragma once

#include <chrono>
#include <optional>

#include <QStringList>
#include <QWidget>

#include "models/output_file.h"
#include "widgets/text_label.h"

// The converter's summary in an output row: the tool badge, the containers before and after,
// the codec and, when the size was changed, the preset (while pending) or the output's size;
// under it the trim range and the time taken.
class ConverterSubtitle : public QWidget {
  Q_OBJECT

 public:
  ConverterSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr);

  // The texts after the badge on the first line, in order ("MKV", "→", "MP4", "H264", "720p").
  static QStringList formatTexts(const OutputFile& outputFile, bool pending);
};

// `texts` as a summary line shows them: without empty texts, and without an arrow that nothing
// known follows (a task that has not made its output, or whose output could not be read).
QStringList shownSummaryTexts(QStringList texts);

// A trimming tool's summary laid out in `owner`: the badge `toolName` and `texts` on the first
// row; under them the range from `start` to `end` when trimmed, then the time taken.
void buildTrimmedSummary(QWidget* owner, const QString& toolName, const QStringList& texts,
                         std::optional<std::chrono::microseconds> start, std::optional<std::chrono::microseconds> end,
                         const OutputFile& outputFile, bool pending);

// The bordered tool name that opens the video tools' summaries ("VIDEO CONVERTER"): 10-point
// capitals in the secondary text colour, a 1-wide border in the secondary colour at 50 %,
// corner radius 6.
class ToolBadge : public TextLabel {
  Q_OBJECT

 public:
  explicit ToolBadge(const QString& toolName, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
