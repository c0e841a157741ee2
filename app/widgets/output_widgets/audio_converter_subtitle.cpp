/*
 * Builds the one-line summary of an audio conversion: the input's extension, an arrow, then
 * format, bit rate and sample rate. A pending file is described by its options, with the input's
 * own figures standing in where an option is "copy" or unset; a finished one by what was measured
 * of its output. The widget hands these texts on with the start and end options to the shared
 * summary builder.
 */
#include "widgets/output_widgets/audio_converter_subtitle.h"

#include "utils/value_tables.h"
#include "widgets/output_widgets/converter_subtitle.h"

QStringList AudioConverterSubtitle::formatTexts(const OutputFile& outputFile, bool pending) {
  const AudioConverterOptions options = outputFile.audioConverterOptions.value_or(AudioConverterOptions{});
  QStringList texts{outputFile.inputInfo.fileExtension().toUpper(), QStringLiteral("→")};
  if (!pending) {
    // A finished output shows what it is, not what was asked (lossless formats ignore the bit
    // rate, "Same as input" keeps no input's rate, Opus always runs at 48 kHz).
    if (outputFile.outputInfo) {
      const MediaInformation& made = *outputFile.outputInfo;
      texts << made.fileExtension().toUpper() << made.bitrateString().value_or(QString())
            << made.audioSampleRateString().value_or(QString());
    }
    return shownSummaryTexts(texts);
  }
  texts << options.formatConvertTo.value_or(QString()).toUpper();
  const QString bitrate = options.biterate.value_or(QStringLiteral("copy"));
  if (bitrate == QLatin1String("copy")) {
    const std::optional<std::int64_t> rate = outputFile.inputInfo.bitrate();
    // The division drops the remainder, so 127999 gives "127 kbps"; a rate below 1000 would read
    // as 0 and is left out.
    if (rate && *rate >= 1000) texts << QString::number(*rate / 1000) + QStringLiteral(" kbps");
  } else {
    texts << bitrate + QStringLiteral(" kbps");
  }
  const QString sampleRate = options.sampleRate.value_or(QStringLiteral("copy"));
  // A stored rate with no row in the table is treated like "copy": the input's rate is shown, and
  // the null row is not read.
  const AudioRateEntry* row = audioSampleRateValues().find(sampleRate);
  if (sampleRate == QLatin1String("copy") || !row) {
    texts << outputFile.inputInfo.audioSampleRateString().value_or(QString());
  } else {
    texts << row->name;
  }
  return shownSummaryTexts(texts);
}

AudioConverterSubtitle::AudioConverterSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent)
    : QWidget(parent) {
  const AudioConverterOptions options = outputFile.audioConverterOptions.value_or(AudioConverterOptions{});
  buildTrimmedSummary(this, QStringLiteral("Audio Converter"), formatTexts(outputFile, pending), options.start,
                      options.end, outputFile, pending);
}
