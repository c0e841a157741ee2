/*
 * Builds an audio conversion's summary row from one OutputFile. The constructor places a badge and
 * one label per entry of formatTexts on the first line, then the trim range and the time views on
 * the second. formatTexts is static and makes no widgets, so the texts depend only on the stored
 * record and the pending flag. A record without converter options is read as one with default
 * options.
 */
#include "widgets/output_widgets/audio_coverter_subtitle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "utils/value_tables.h"
#include "widgets/output_widgets/coverter_subtitle.h"
#include "widgets/subtitle_text.h"
#include "widgets/time_and_date.h"
#include "widgets/trim_text.h"

QStringList AudioCoverterSubtitle::formatTexts(const OutputFile& outputFile, bool pending) {
  const AudioConverterOptions options = outputFile.audioConverterOptions.value_or(AudioConverterOptions{});
  QStringList texts{outputFile.inputInfo.fileExtension().toUpper(), QStringLiteral("→")};
  if (pending) {
    texts << options.formatConvertTo.value_or(QString()).toUpper();
  } else {
    texts << (outputFile.outputInfo ? outputFile.outputInfo->fileExtension().toUpper() : QString());
  }
  // An unset bit rate counts as "copy", which shows the input's own rate instead of a chosen one.
  const QString bitrate = options.biterate.value_or(QStringLiteral("copy"));
  if (bitrate == QLatin1String("copy")) {
    const std::optional<std::int64_t> rate = outputFile.inputInfo.bitrate();
    // Whole division drops the remainder: 1411200 bit/s gives "1411 kbps". A rate below 1000 would
    // come out as "0 kbps", so it is skipped.
    if (rate && *rate >= 1000) texts << QString::number(*rate / 1000) + QStringLiteral(" kbps");
  } else {
    texts << bitrate + QStringLiteral(" kbps");
  }
  const QString sampleRate = options.sampleRate.value_or(QStringLiteral("copy"));
  const AudioRateEntry* row = audioSampleRateValues().find(sampleRate);
  // A rate that the table lacks is handled like "copy", because row is then null and has no name
  // to read.
  if (sampleRate == QLatin1String("copy") || !row) {
    texts << outputFile.inputInfo.audioSampleRateString().value_or(QString());
  } else {
    texts << row->name;
  }
  // Unknown values were added as empty strings; removing them here keeps the constructor from
  // making blank labels.
  texts.removeAll(QString());
  return texts;
}

AudioCoverterSubtitle::AudioCoverterSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  auto* first = new QHBoxLayout;
  first->setContentsMargins(0, 0, 0, 0);
  first->setSpacing(6);
  first->addWidget(new ToolBadge(QStringLiteral("Audio Converter"), this));
  for (const QString& text : formatTexts(outputFile, pending)) first->addWidget(new SubtitleText(text, false, this));
  first->addStretch(1);
  column->addLayout(first);

  auto* second = new QHBoxLayout;
  second->setContentsMargins(0, 0, 0, 0);
  second->setSpacing(0);
  const AudioConverterOptions options = outputFile.audioConverterOptions.value_or(AudioConverterOptions{});
  if (options.start) second->addWidget(new TrimText(options, this));
  for (QWidget* view : getTimeAndDate(outputFile.timeTook, this, pending)) second->addWidget(view);
  if (pending || !outputFile.timeTook) second->addStretch(1);
  column->addLayout(second);
}
