/*
 * Supplies the audio extractor's texts and trim range to buildTrimmedSummary, which lays out the
 * whole widget.
 */
#include "widgets/output_widgets/audio_extractor_subtitle.h"

#include <QFileInfo>

#include "widgets/output_widgets/converter_subtitle.h"

QStringList AudioExtractorSubtitle::formatTexts(const OutputFile& outputFile, bool pending) {
  const AudioExtractorOptions options = outputFile.audioExtractorOptions.value_or(AudioExtractorOptions{});
  QStringList texts{outputFile.inputInfo.fileExtension().toUpper(), QStringLiteral("→")};
  // Before the task has run only the requested format is known; afterwards the extension is taken
  // from the output path. With no path the text is empty, and shownSummaryTexts then drops it
  // together with the arrow.
  texts << (pending ? options.format.value_or(QString()).toUpper()
                    : QFileInfo(outputFile.outputPath.value_or(QString())).suffix().toUpper());
  return shownSummaryTexts(texts);
}

AudioExtractorSubtitle::AudioExtractorSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent)
    : QWidget(parent) {
  const AudioExtractorOptions options = outputFile.audioExtractorOptions.value_or(AudioExtractorOptions{});
  buildTrimmedSummary(this, QStringLiteral("Audio Extractor"), formatTexts(outputFile, pending), options.start,
                      options.end, outputFile, pending);
}
