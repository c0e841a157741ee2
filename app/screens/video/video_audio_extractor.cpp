/*
 * Builds the audio extraction page on top of OptionsToolPage, which is told which record of an
 * input holds this tool's options. The format row edits the tool-wide default, while buildPanel()
 * makes the panel that edits one input's own record.
 */
#include "screens/video/video_audio_extractor.h"

#include <QHBoxLayout>

#include "screens/video/video_audio_extractor_in_options.h"
#include "widgets/popup_menus/audio_format_popup.h"

VideoAudioExtractor::VideoAudioExtractor(QWidget* parent) : VideoAudioExtractor(TaskProvider::of(parent), parent) {}

VideoAudioExtractor::VideoAudioExtractor(TaskProvider* provider, QWidget* parent)
    : OptionsToolPage(provider, parent, &InputVideo::audioExtractorOptions) {
  setObjectName(QStringLiteral("videoAudioExtractorPage"));
  // Runs in this constructor's body because virtual calls made during base construction would not
  // reach the overrides below.
  rebuild();
}

bool VideoAudioExtractor::hasExtractorOptions(const InputVideo& input) {
  const AudioExtractorOptions& o = input.audioExtractorOptions;
  // trackNo is a plain number, so 0 stands for no choice, while the other fields count as soon as
  // they are set.
  return o.format || o.outputPath || o.deleteOriginalFile || o.trackNo != 0;
}

QWidget* VideoAudioExtractor::buildPanel(const std::shared_ptr<InputVideo>& input) {
  return new VideoAudioExtractorInOptions(input, {}, nullptr, provider());
}

QList<QWidget*> VideoAudioExtractor::buildOptionRows() {
  QHBoxLayout* layout = nullptr;
  QWidget* row = optionRow(&layout);
  layout->addWidget(optionLabel(QStringLiteral("Format:")));
  auto* format = new AudioFormatPopup(defaultOf(&AudioExtractorOptions::format),
                                      defaultSetter(&AudioExtractorOptions::format), false);
  bindDefault(format, &AudioExtractorOptions::format);
  format->setObjectName(QStringLiteral("formatMenu"));
  layout->addWidget(format);
  layout->addStretch(1);
  return {row};
}
