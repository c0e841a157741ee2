/*
 * Builds the two lines of a resize task's summary: the badge and sizes above, the trim range and
 * time below. summaryTexts decides the strings without needing a widget, and the constructor makes
 * one label for each.
 */
#include "widgets/output_widgets/resizer_subtitle.h"

#include <optional>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "utils/helpers.h"
#include "widgets/output_widgets/converter_subtitle.h"
#include "widgets/subtitle_text.h"
#include "widgets/time_and_date.h"
#include "widgets/trim_text.h"

QStringList ResizerSubtitle::summaryTexts(const OutputFile& outputFile, bool pending) {
  const VideoReSizerOptions options = outputFile.videoReSizerOptions.value_or(VideoReSizerOptions{});
  QString sizes = outputFile.inputInfo.resolution().value_or(QString());
  std::optional<QString> made;
  if (pending) {
    // A side that was not set shows as 0: a width of 1920 without a height reads "1920 x 0".
    made = QStringLiteral("%1 x %2").arg(options.width.value_or(0)).arg(options.height.value_or(0));
  } else if (outputFile.outputInfo) {
    // Can still be empty when the output's resolution is unknown; then, as for a finished record
    // without output info, no arrow is added.
    made = outputFile.outputInfo->resolution();
  }
  if (made) sizes += QStringLiteral(" → ") + *made;
  QStringList texts{sizes};
  if (!pending && outputFile.outputInfo) texts << formatBytes(outputFile.outputInfo->fileSize());
  return shownSummaryTexts(texts);
}

ResizerSubtitle::ResizerSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  auto* first = new QHBoxLayout;
  first->setContentsMargins(0, 0, 0, 0);
  first->setSpacing(6);
  first->addWidget(new ToolBadge(QStringLiteral("Video Resizer"), this));
  first->addSpacing(4);
  for (const QString& text : summaryTexts(outputFile, pending)) first->addWidget(new SubtitleText(text, false, this));
  first->addStretch(1);
  column->addLayout(first);

  auto* second = new QHBoxLayout;
  second->setContentsMargins(0, 0, 0, 0);
  second->setSpacing(0);
  const VideoReSizerOptions options = outputFile.videoReSizerOptions.value_or(VideoReSizerOptions{});
  // The start alone decides whether a trim range is shown; the end is passed on as it is.
  if (options.start) {
    second->addWidget(new TrimText(options.start, options.end, this));
    second->addSpacing(10);
  }
  for (QWidget* view : getTimeAndDate(outputFile.timeTook, this, pending)) second->addWidget(view);
  // The stretch keeps the views at the left; a finished row with a time leaves the whole width to
  // them.
  if (pending || !outputFile.timeTook) second->addStretch(1);
  column->addLayout(second);
}
