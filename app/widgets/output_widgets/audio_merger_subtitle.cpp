/*
 * Sums up a merge of several audio inputs in two or three lines. summaryTexts gives the first line
 * from the stored entries and, once done, from the output's information; rateTexts gives an
 * optional second line from the output alone. The constructor turns both lists into labels and
 * puts the time views in a last row of their own.
 */
#include "widgets/output_widgets/audio_merger_subtitle.h"

#include <chrono>
#include <vector>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "utils/helpers.h"
#include "utils/value_tables.h"
#include "widgets/output_widgets/converter_subtitle.h"
#include "widgets/subtitle_text.h"
#include "widgets/time_and_date.h"

namespace {

// A record without merger options yields an empty list, so callers can loop over it and count it
// without a check.
std::vector<AudioMergerOptions> entriesOf(const OutputFile& file) {
  return file.audioMergerOptions.value_or(std::vector<AudioMergerOptions>{});
}

}  // namespace

QStringList AudioMergerSubtitle::summaryTexts(const OutputFile& outputFile, bool pending) {
  const std::vector<AudioMergerOptions> entries = entriesOf(outputFile);
  QStringList texts{QString::number(entries.size()) + QStringLiteral(" Audio file(s)")};
  std::chrono::microseconds length(0);
  if (pending) {
    for (const AudioMergerOptions& entry : entries) {
      const auto probed = entry.inputInfo ? entry.inputInfo->duration() : std::chrono::microseconds(0);
      // Each entry adds its trimmed part: an unset end means the input's probed length and an
      // unset start means zero. A 60 s input that starts at 10 s with no end adds 50 s.
      length += entry.end.value_or(probed) - entry.start.value_or(std::chrono::microseconds(0));
    }
  } else if (outputFile.outputInfo) {
    length = outputFile.outputInfo->duration();
  }
  texts << DurationExtension::fmt(length);
  // The format is read from the first entry only; front() needs the check for an empty list before
  // it.
  const QString format = entries.empty() ? QString() : entries.front().format.value_or(QString());
  if (!format.isEmpty() && format != QLatin1String("copy")) texts << format.toUpper();
  return texts;
}

QStringList AudioMergerSubtitle::rateTexts(const OutputFile& outputFile, bool pending) {
  if (pending || !outputFile.outputInfo) return {};
  // The merged file's own rates: what was asked may not be what the format made.
  const MediaInformation& made = *outputFile.outputInfo;
  QStringList texts{made.audioSampleRateString().value_or(QString()), made.bitrateString().value_or(QString())};
  // A rate that the output does not tell is an empty string here and must not become a blank
  // label.
  texts.removeAll(QString());
  return texts;
}

AudioMergerSubtitle::AudioMergerSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  auto* first = new QHBoxLayout;
  first->setContentsMargins(0, 0, 0, 0);
  first->setSpacing(6);
  first->addWidget(new ToolBadge(QStringLiteral("Audio Merger"), this));
  for (const QString& text : summaryTexts(outputFile, pending)) first->addWidget(new SubtitleText(text, false, this));
  first->addStretch(1);
  column->addLayout(first);

  const QStringList rates = rateTexts(outputFile, pending);
  // The row is made only when there is a rate to show, since even an empty layout would take part
  // in the column's spacing.
  if (!rates.isEmpty()) {
    auto* second = new QHBoxLayout;
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(6);
    for (const QString& text : rates) second->addWidget(new SubtitleText(text, false, this));
    second->addStretch(1);
    column->addLayout(second);
  }

  auto* last = new QHBoxLayout;
  last->setContentsMargins(0, 0, 0, 0);
  last->setSpacing(0);
  for (QWidget* view : getTimeAndDate(outputFile.timeTook, this, pending)) last->addWidget(view);
  if (pending || !outputFile.timeTook) last->addStretch(1);
  column->addLayout(last);
}
