/*
 * Shows the tool-wide flip and rotate settings and makes the panel that overrides them for one
 * input. The option row reads and writes the tool's defaults, while the panel from buildPanel()
 * works on the input's own record. Both use the same FlipRotateControls widget, so a new field has
 * to be wired in both places and added to hasFlipRotateOptions().
 */
#include "screens/video/video_flip_rotate.h"

#include <QHBoxLayout>

#include "screens/video/flip_rotate_controls.h"
#include "screens/video/video_file_rotate_in_options.h"

VideoFlipRotate::VideoFlipRotate(QWidget* parent) : VideoFlipRotate(TaskProvider::of(parent), parent) {}

VideoFlipRotate::VideoFlipRotate(TaskProvider* provider, QWidget* parent)
    : OptionsToolPage(provider, parent, &InputVideo::videoFlipRotateOptions) {
  setObjectName(QStringLiteral("videoFlipRotatePage"));
  rebuild();
}

// Tests whether a field is set, not what it holds: a file's own flip of false still counts as an
// option.
bool VideoFlipRotate::hasFlipRotateOptions(const InputVideo& input) {
  const VideoFlipRotateOptions& o = input.videoFlipRotateOptions;
  return o.outputPath || o.deleteOriginalFile || o.rotation || o.flipHorizontal || o.flipVertical;
}

// The panel is made without a parent, so the caller must take ownership, and the provider is
// handed over because there is no parent to find it from.
QWidget* VideoFlipRotate::buildPanel(const std::shared_ptr<InputVideo>& input) {
  return new VideoFileRotateInOptions(input, {}, nullptr, provider());
}

QList<QWidget*> VideoFlipRotate::buildOptionRows() {
  using O = VideoFlipRotateOptions;
  QHBoxLayout* layout = nullptr;
  QWidget* row = optionRow(&layout);
  FlipRotateControls::Params params;
  params.flipHorizontal = defaultOf(&O::flipHorizontal);
  params.flipVertical = defaultOf(&O::flipVertical);
  params.rotation = defaultOf(&O::rotation);
  params.onFlipHorizontal = defaultSetter(&O::flipHorizontal);
  params.onFlipVertical = defaultSetter(&O::flipVertical);
  params.onRotation = defaultSetter(&O::rotation);
  auto* controls = new FlipRotateControls(std::move(params));
  controls->setObjectName(QStringLiteral("flipRotateControls"));
  bindDefault(controls, &O::flipHorizontal, [](FlipRotateControls* shown, bool v) { shown->setFlipHorizontal(v); });
  bindDefault(controls, &O::flipVertical, [](FlipRotateControls* shown, bool v) { shown->setFlipVertical(v); });
  bindDefault(controls, &O::rotation, [](FlipRotateControls* shown, int v) { shown->setRotation(v); });
  layout->addWidget(controls, 1);
  return {row};
}
