/*
 * Edits the tool-wide output size, ratio and padding of the resizer and makes the panel that
 * overrides them for one input. Width, height and ratio depend on each other, so their controls go
 * through enterWidth(), enterHeight() and chooseRatio(), which leave the calculation to
 * VideoResizerTasks and then call notifyTool(). Padding stands alone and uses the plain default
 * setter.
 */
#include "screens/video/video_resizer.h"

#include <QHBoxLayout>

#include "screens/video/video_resizer_in_options.h"
#include "utils/option_bounds.h"
#include "widgets/my_color_picker.h"
#include "widgets/numeric_text_field.h"
#include "widgets/popup_menus/video_ratio_pop_up.h"

VideoResizer::VideoResizer(QWidget* parent) : VideoResizer(TaskProvider::of(parent), parent) {}

VideoResizer::VideoResizer(TaskProvider* provider, QWidget* parent)
    : OptionsToolPage(provider, parent, &InputVideo::videoReSizerOptions) {
  setObjectName(QStringLiteral("videoResizerPage"));
  rebuild();
}

// The first record is the one to change and the second supplies the tool-wide values. The page
// edits the defaults themselves, so it passes the same record twice; the panel of one input passes
// its own record first. notifyTool() is called even without a tool.
void VideoResizer::enterWidth(int width) {
  if (VideoResizerTasks* state = tasks()) VideoResizerTasks::enterWidth(state->defaults, state->defaults, width);
  notifyTool();
}

void VideoResizer::enterHeight(int height) {
  if (VideoResizerTasks* state = tasks()) VideoResizerTasks::enterHeight(state->defaults, state->defaults, height);
  notifyTool();
}

void VideoResizer::chooseRatio(const QString& ratio) {
  if (VideoResizerTasks* state = tasks()) VideoResizerTasks::chooseRatio(state->defaults, state->defaults, ratio);
  notifyTool();
}

// A value in any one of these fields is enough, so a file with only its own folder counts as
// having options.
bool VideoResizer::hasResizerOptions(const InputVideo& input) {
  const VideoReSizerOptions& o = input.videoReSizerOptions;
  return o.width || o.height || o.ratio || o.fit || o.outputPath || o.deleteOriginalFile;
}

QWidget* VideoResizer::buildPanel(const std::shared_ptr<InputVideo>& input) {
  return new VideoResizerInOptions(input, {}, nullptr, provider());
}

QList<QWidget*> VideoResizer::buildOptionRows() {
  using O = VideoReSizerOptions;
  QHBoxLayout* layout = nullptr;
  QWidget* row = optionRow(&layout);
  row->setObjectName(QStringLiteral("sizeRow"));
  layout->addWidget(optionLabel(QStringLiteral("Width:"), 50));
  // The callback is enterWidth() and not defaultSetter(), which would store the width and leave
  // the height out of step with a chosen ratio.
  auto* width = new NumericTextField(
      defaultOf(&O::width), [this](int value) { enterWidth(value); }, QStringLiteral("0"));
  bindDefault(width, &O::width);
  width->setObjectName(QStringLiteral("widthField"));
  width->setRange(OptionBounds::kVideoSide);
  width->setBoxSize(QSize(60, 26));
  layout->addWidget(width);
  layout->addSpacing(16);
  layout->addWidget(optionLabel(QStringLiteral("Height:"), 54));
  auto* height = new NumericTextField(
      defaultOf(&O::height), [this](int value) { enterHeight(value); }, QStringLiteral("0"));
  // Each side is bound to its own field, so a height recomputed from a typed width can show here
  // as well.
  bindDefault(height, &O::height);
  height->setObjectName(QStringLiteral("heightField"));
  height->setRange(OptionBounds::kVideoSide);
  height->setBoxSize(QSize(60, 26));
  layout->addWidget(height);
  layout->addStretch(1);
  layout->addWidget(optionLabel(QStringLiteral("Ratio:"), 46));
  auto* ratio = new VideoRatioPopUp(
      defaultOf(&O::ratio), [this](const QString& value) { chooseRatio(value); }, false);
  bindDefault(ratio, &O::ratio);
  ratio->setObjectName(QStringLiteral("ratioMenu"));
  layout->addWidget(ratio);
  layout->addStretch(1);
  layout->addWidget(optionLabel(QStringLiteral("Padding:"), 64));
  auto* padding = new MyColorPicker(defaultOf(&O::fit), defaultSetter(&O::fit), false);
  bindDefault(padding, &O::fit);
  padding->setObjectName(QStringLiteral("paddingPicker"));
  layout->addWidget(padding);
  layout->addStretch(2);
  return {row};
}
