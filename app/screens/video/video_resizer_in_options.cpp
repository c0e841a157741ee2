/*
 * Lays out one input's resizer settings in two rows: size, ratio and padding above, folder and
 * "delete original" below. Width, height and ratio go through the three methods of this class,
 * which let VideoResizerTasks change the file's own record with the tool's defaults at hand, and
 * then call changed(). The other controls write their single field through setter(). Bindings on
 * the individual fields carry new values back into the controls.
 */
#include "screens/video/video_resizer_in_options.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "utils/option_bounds.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/my_color_picker.h"
#include "widgets/numeric_text_field.h"
#include "widgets/pick_directory.h"
#include "widgets/popup_menus/video_ratio_pop_up.h"

// buildOnce() is called here and not left to the base constructor, where a virtual call would not
// yet reach this class's buildFor().
VideoResizerInOptions::VideoResizerInOptions(std::shared_ptr<InputVideo> video, std::function<void()> onChanged,
                                             QWidget* parent, TaskProvider* provider)
    : ToolOptionsPanel(std::move(video), &InputVideo::videoReSizerOptions, std::move(onChanged), parent, provider) {
  setObjectName(QStringLiteral("videoResizerInOptions"));
  buildOnce();
}

// Only own() is meant to change; the defaults are passed so that a value the file lacks, such as
// its ratio, can come from the page. changed() follows even when there is no tool and nothing was
// written.
void VideoResizerInOptions::enterWidth(int width) {
  if (VideoResizerTasks* tool = tasks()) VideoResizerTasks::enterWidth(own(), tool->defaults, width);
  changed();
}

void VideoResizerInOptions::enterHeight(int height) {
  if (VideoResizerTasks* tool = tasks()) VideoResizerTasks::enterHeight(own(), tool->defaults, height);
  changed();
}

// Takes the same route as the two sides, since a new ratio can alter the size as well.
void VideoResizerInOptions::chooseRatio(const QString& ratio) {
  if (VideoResizerTasks* tool = tasks()) VideoResizerTasks::chooseRatio(own(), tool->defaults, ratio);
  changed();
}

void VideoResizerInOptions::buildFor(VideoResizerTasks&) {
  using O = VideoReSizerOptions;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  QHBoxLayout* first = panelRow(12);
  auto* width = new NumericTextField(
      valueOf(&O::width), [this](int value) { enterWidth(value); }, QStringLiteral("30"));
  bind(width, &O::width);
  width->setObjectName(QStringLiteral("widthField"));
  // The same bounds as the page's field, so a file cannot be given a side that the page would not
  // accept.
  width->setRange(OptionBounds::kVideoSide);
  width->setBoxSize(QSize(50, 22));
  first->addWidget(labelledColumn(QStringLiteral("Width:"), width, 150));
  auto* height = new NumericTextField(
      valueOf(&O::height), [this](int value) { enterHeight(value); }, QStringLiteral("30"));
  bind(height, &O::height);
  height->setObjectName(QStringLiteral("heightField"));
  height->setRange(OptionBounds::kVideoSide);
  height->setBoxSize(QSize(50, 22));
  first->addWidget(labelledColumn(QStringLiteral("Height:"), height, 150));
  auto* ratio = new VideoRatioPopUp(
      valueOf(&O::ratio), [this](const QString& value) { chooseRatio(value); }, true);
  bind(ratio, &O::ratio);
  ratio->setObjectName(QStringLiteral("ratioMenu"));
  first->addWidget(labelledColumn(QStringLiteral("Ratio:"), ratio));
  // `fit` has no part in the coupling of the sides, so the plain setter is enough.
  auto* padding = new MyColorPicker(valueOf(&O::fit), setter(&O::fit), true);
  bind(padding, &O::fit);
  padding->setObjectName(QStringLiteral("paddingPicker"));
  first->addWidget(labelledColumn(QStringLiteral("Padding:"), padding));
  first->addStretch(1);
  column->addLayout(first);

  QHBoxLayout* second = panelRow(0);
  auto* folder = new PickDirectory(valueOf(&O::outputPath), setter(&O::outputPath), true, 120, false);
  bind(folder, &O::outputPath);
  folder->setObjectName(QStringLiteral("folderMenu"));
  second->addWidget(labelledColumn(QStringLiteral("Location:"), folder, 150));
  second->addSpacing(20);
  auto* remove =
      new DeleteOriginalFileSwitch(valueOf(&O::deleteOriginalFile), setter(&O::deleteOriginalFile), 20, true);
  bind(remove, &O::deleteOriginalFile);
  remove->setObjectName(QStringLiteral("deleteOriginal"));
  remove->setMinimumWidth(remove->sizeHint().width());
  // Aligned to the bottom to sit level with the folder menu, which has a label above it.
  second->addWidget(remove, 0, Qt::AlignBottom);
  second->addStretch(1);
  column->addLayout(second);
}
