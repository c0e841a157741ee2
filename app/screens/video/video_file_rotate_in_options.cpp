/*
 * Lays out the flip and rotate settings of a single input: the controls with the preview on top,
 * then a row with the folder menu and the "delete original" switch. The constructor calls
 * buildOnce(), which leads to buildFor(). There each control takes its start value from valueOf(),
 * writes back through setter() and is bound to the same field, so the three calls must name the
 * same member.
 */
#include "screens/video/video_file_rotate_in_options.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "screens/video/flip_rotate_controls.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/pick_directory.h"

VideoFileRotateInOptions::VideoFileRotateInOptions(std::shared_ptr<InputVideo> video, std::function<void()> onChanged,
                                                   QWidget* parent, TaskProvider* provider)
    : ToolOptionsPanel(std::move(video), &InputVideo::videoFlipRotateOptions, std::move(onChanged), parent, provider) {
  setObjectName(QStringLiteral("videoFileRotateInOptions"));
  buildOnce();
}

void VideoFileRotateInOptions::buildFor(FlipRotateTasks&) {
  using O = VideoFlipRotateOptions;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  FlipRotateControls::Params params;
  params.flipHorizontal = valueOf(&O::flipHorizontal);
  params.flipVertical = valueOf(&O::flipVertical);
  params.rotation = valueOf(&O::rotation);
  params.onFlipHorizontal = setter(&O::flipHorizontal);
  params.onFlipVertical = setter(&O::flipVertical);
  params.onRotation = setter(&O::rotation);
  params.compact = true;
  auto* controls = new FlipRotateControls(std::move(params));
  controls->setObjectName(QStringLiteral("flipRotateControls"));
  // One widget shows three fields, so each binding needs its own function to say which part to
  // update; the single-value widgets below bind without one.
  bind(controls, &O::flipHorizontal, [](FlipRotateControls* shown, bool v) { shown->setFlipHorizontal(v); });
  bind(controls, &O::flipVertical, [](FlipRotateControls* shown, bool v) { shown->setFlipVertical(v); });
  bind(controls, &O::rotation, [](FlipRotateControls* shown, int v) { shown->setRotation(v); });
  column->addWidget(controls);

  QHBoxLayout* row = panelRow(20);
  auto* folder = new PickDirectory(valueOf(&O::outputPath), setter(&O::outputPath), true, 120, false);
  bind(folder, &O::outputPath);
  folder->setObjectName(QStringLiteral("folderMenu"));
  row->addWidget(labelledColumn(QStringLiteral("Location:"), folder, 150));
  auto* remove =
      new DeleteOriginalFileSwitch(valueOf(&O::deleteOriginalFile), setter(&O::deleteOriginalFile), 20, true);
  bind(remove, &O::deleteOriginalFile);
  remove->setObjectName(QStringLiteral("deleteOriginal"));
  // Keeps the layout from squeezing the switch below the width its content asks for.
  remove->setMinimumWidth(remove->sizeHint().width());
  row->addWidget(remove, 0, Qt::AlignBottom);
  row->addStretch(1);
  column->addLayout(row);
}
