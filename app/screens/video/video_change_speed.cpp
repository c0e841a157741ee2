/*
 * Offers the tool-wide speed as a wrapping set of chips and supplies the per-input panel for
 * overriding it. A click writes the default through defaultSetter(), and the bindings let the
 * chips compare themselves with the stored value.
 */
#include "screens/video/video_change_speed.h"

#include <QHBoxLayout>

#include "screens/video/video_change_speed_in_options.h"
#include "screens/video/wrap_layout.h"
#include "widgets/popup_menus/my_chip.h"

VideoChangeSpeed::VideoChangeSpeed(QWidget* parent) : VideoChangeSpeed(TaskProvider::of(parent), parent) {}

VideoChangeSpeed::VideoChangeSpeed(TaskProvider* provider, QWidget* parent)
    : OptionsToolPage(provider, parent, &InputVideo::changeSpeedOptions) {
  setObjectName(QStringLiteral("videoChangeSpeedPage"));
  rebuild();
}

bool VideoChangeSpeed::hasSpeedOptions(const InputVideo& input) {
  const ChangeSpeedOptions& o = input.changeSpeedOptions;
  // Tests whether fields are set, not what they hold, so a speed equal to the tool-wide one still
  // counts.
  return o.speed || o.outputPath || o.deleteOriginalFile;
}

QWidget* VideoChangeSpeed::buildPanel(const std::shared_ptr<InputVideo>& input) {
  return new VideoChangeSpeedInOptions(input, {}, nullptr, provider());
}

QList<QWidget*> VideoChangeSpeed::buildOptionRows() {
  QHBoxLayout* layout = nullptr;
  QWidget* speeds = optionRow(&layout);
  speeds->setObjectName(QStringLiteral("speedRow"));
  // Top alignment keeps the caption beside the first line of chips when they wrap.
  layout->addWidget(optionLabel(QStringLiteral("Speed:")), 0, Qt::AlignTop);
  auto* wrap = addChipBox(layout, QStringLiteral("speedChips"));
  const QString current = defaultOf(&ChangeSpeedOptions::speed);
  for (const QString& label : VideoChangeSpeedTasks::speedLabels()) {
    // The label serves as both text and value, so the stored speed is the label string itself.
    auto* chip = new MyChip(label, label, label == current, defaultSetter(&ChangeSpeedOptions::speed), 90);
    // Each chip needs its own binding: on a new speed the old chip must deselect as the matching
    // one selects.
    bindDefault(chip, &ChangeSpeedOptions::speed,
                [](MyChip* shown, const QString& speed) { shown->setSelected(shown->value() == speed); });
    wrap->addWidget(chip);
  }
  return {speeds};
}
