#include "widgets/output_widgets/audio_extractor_subtitle.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/output_widgets/coverter_subtitle.h"
#include "widgets/subtitle_text.h"
#include "widgets/time_and_date.h"
#include "widgets/trim_text.h"

QStringList AudioExtractorSubtitle::formatTexts(const OutputFile& outputFile, bool pending) {
  const AudioExtractorOptions options = outputFile.audioExtractorOptions.value_or(AudioExtractorOptions{});
  QStringList texts{outputFile.inputInfo.fileExtension().toUpper(), QStringLiteral("→")};
  texts << (pending ? options.format.value_or(QString()).toUpper()
                    : QFileInfo(outputFile.outputPath.value_or(QString())).suffix().toUpper());
  return texts;
}

AudioExtractorSubtitle::AudioExtractorSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  auto* first = new QHBoxLayout;
  first->setContentsMargins(0, 0, 0, 0);
  first->setSpacing(6);
  first->addWidget(new ToolBadge(QStringLiteral("Audio Extractor"), this));
  for (const QString& text : formatTexts(outputFile, pending)) first->addWidget(new SubtitleText(text, false, this));
  first->addStretch(1);
  column->addLayout(first);

  auto* second = new QHBoxLayout;
  second->setContentsMargins(0, 0, 0, 0);
  second->setSpacing(0);
  const AudioExtractorOptions options = outputFile.audioExtractorOptions.value_or(AudioExtractorOptions{});
  if (options.start) second->addWidget(new TrimText(options, this));
  for (QWidget* view : getTimeAndDate(outputFile.timeTook, this, pending)) second->addWidget(view);
  if (pending || !outputFile.timeTook) second->addStretch(1);
  column->addLayout(second);
}
