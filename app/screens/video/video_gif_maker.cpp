/*
 * Puts the tool-wide size and frame rate of the GIF maker in one option row and makes the panel
 * that overrides them for one input. The size menu works on the `quality` field. The frame rate is
 * kept as text but edited as a number, so it passes through storedFps() on the way in and
 * shownFps() on the way out.
 */
#include "screens/video/video_gif_maker.h"

#include <QHBoxLayout>

#include "screens/video/video_gif_maker_in_options.h"
#include "utils/option_bounds.h"
#include "widgets/numeric_text_field.h"
#include "widgets/popup_menus/resolution_pop_up.h"

VideoGifMaker::VideoGifMaker(QWidget* parent) : VideoGifMaker(TaskProvider::of(parent), parent) {}

VideoGifMaker::VideoGifMaker(TaskProvider* provider, QWidget* parent)
    : OptionsToolPage(provider, parent, &InputVideo::gifMakerOptions) {
  setObjectName(QStringLiteral("videoGifMakerPage"));
  rebuild();
}

// A stored rate of "copy" counts as an option here, although the file's panel then shows the
// page's rate. `resolution` is tested too, though the menu labelled so writes `quality`.
bool VideoGifMaker::hasGifOptions(const InputVideo& input) {
  const GifMakerOptions& o = input.gifMakerOptions;
  return o.outputPath || o.resolution || o.framerate || o.quality || o.deleteOriginalFile;
}

QWidget* VideoGifMaker::buildPanel(const std::shared_ptr<InputVideo>& input) {
  return new VideoGifMakerInOptions(input, {}, nullptr, provider());
}

QList<QWidget*> VideoGifMaker::buildOptionRows() {
  using O = GifMakerOptions;
  QHBoxLayout* layout = nullptr;
  QWidget* row = optionRow(&layout);
  layout->addWidget(optionLabel(QStringLiteral("Resolution:")));
  layout->addSpacing(10);
  auto* size = new ResolutionPopUp(defaultOf(&O::quality), defaultSetter(&O::quality), false);
  bindDefault(size, &O::quality);
  size->setObjectName(QStringLiteral("resolutionMenu"));
  layout->addWidget(size);
  layout->addSpacing(30);
  layout->addWidget(optionLabel(QStringLiteral("FPS:"), 32));
  layout->addSpacing(8);
  auto* fps = new NumericTextField(
      GifMakerTasks::shownFps(defaultOf(&O::framerate)),
      [this](int typed) { setDefault(&O::framerate, GifMakerTasks::storedFps(typed)); }, QStringLiteral("30"));
  fps->setObjectName(QStringLiteral("fpsField"));
  fps->setRange(OptionBounds::kGifFps);
  fps->setBoxSize(QSize(60, 30));
  // The field takes a number and the default is text, so the binding has to convert just as the
  // start value did.
  bindDefault(fps, &O::framerate,
              [](NumericTextField* field, const QString& rate) { field->setValue(GifMakerTasks::shownFps(rate)); });
  layout->addWidget(fps);
  layout->addStretch(1);
  return {row};
}
