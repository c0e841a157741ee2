/*
 * Sums up a merge as a row of texts after the badge, with the time below. summaryTexts works from
 * the stored entries while the task is pending and from the probed output once it is done; the
 * constructor makes one label for each text.
 */
#include "widgets/output_widgets/merger_subtitle.h"

#include <chrono>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "utils/helpers.h"
#include "widgets/output_widgets/converter_subtitle.h"
#include "widgets/subtitle_text.h"
#include "widgets/time_and_date.h"

QStringList MergerSubtitle::summaryTexts(const OutputFile& outputFile, bool pending) {
  const std::vector<VideoMergerOptions> entries =
      outputFile.videoMergerOptions.value_or(std::vector<VideoMergerOptions>{});
  // The count comes from the stored entries in both states, so a record without options reads "0
  // Video(s)".
  QStringList texts{QString::number(entries.size()) + QStringLiteral(" Video(s)")};
  std::chrono::microseconds length(0);
  if (pending) {
    for (const VideoMergerOptions& entry : entries) {
      // An entry without an end runs to its probed duration, and one without a start begins at 0.
      // Trimmed from 5 s to 20 s it adds 15 s; untrimmed with a probed 30 s it adds 30 s. An entry
      // with neither an end nor input info counts as 0 long.
      const auto probed = entry.inputInfo ? entry.inputInfo->duration() : std::chrono::microseconds(0);
      length += entry.end.value_or(probed) - entry.start.value_or(std::chrono::microseconds(0));
    }
  } else if (outputFile.outputInfo) {
    length = outputFile.outputInfo->duration();
  }
  // A finished task without output info keeps a length of 0 and gets no size text below.
  texts << DurationExtension::fmt(length);
  if (pending) {
    const QSizeF size = outputFile.videoMergerOutputSize.value_or(QSizeF());
    // The size is stored in floating point; the casts drop the fraction, so 1279.5 is shown as
    // 1279.
    texts << QStringLiteral("%1 x %2")
                 .arg(static_cast<long long>(size.width()))
                 .arg(static_cast<long long>(size.height()));
  } else if (outputFile.outputInfo) {
    // The frame the merged file really has (a fitted merge need not be the asked size).
    if (const std::optional<QString> made = outputFile.outputInfo->resolution()) texts << *made;
  }
  // The first entry's format speaks for the whole merge; "copy" names no container, so it adds no
  // text.
  const QString format = entries.empty() ? QString() : entries.front().format.value_or(QString());
  if (!format.isEmpty() && format != QLatin1String("copy")) texts << format.toUpper();
  return texts;
}

MergerSubtitle::MergerSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  auto* first = new QHBoxLayout;
  first->setContentsMargins(0, 0, 0, 0);
  first->setSpacing(6);
  first->addWidget(new ToolBadge(QStringLiteral("Video Merger"), this));
  first->addSpacing(4);
  for (const QString& text : summaryTexts(outputFile, pending)) first->addWidget(new SubtitleText(text, false, this));
  first->addStretch(1);
  column->addLayout(first);

  auto* second = new QHBoxLayout;
  second->setContentsMargins(0, 0, 0, 0);
  second->setSpacing(0);
  for (QWidget* view : getTimeAndDate(outputFile.timeTook, this, pending)) second->addWidget(view);
  if (pending || !outputFile.timeTook) second->addStretch(1);
  column->addLayout(second);
}
