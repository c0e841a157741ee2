/*
 * Lays out one input's speed options: folder and speed menus in a row, with the delete switch
 * below. Each control is seeded with valueOf(), writes through setter() and is bound to the same
 * field, so all three calls must name the same member.
 */
#include "screens/video/video_change_speed_in_options.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/delete_original_file_switch.h"
#include "widgets/pick_directory.h"
#include "widgets/popup_menus/change_video_speed_pop_up.h"

VideoChangeSpeedInOptions::VideoChangeSpeedInOptions(std::shared_ptr<InputVideo> video, std::function<void()> onChanged,
                                                     QWidget* parent, TaskProvider* provider)
    : ToolOptionsPanel(std::move(video), &InputVideo::changeSpeedOptions, std::move(onChanged), parent, provider) {
  setObjectName(QStringLiteral("videoChangeSpeedInOptions"));
  // Called here rather than left to the base constructor, where the buildFor() override could not
  // yet be reached.
  buildOnce();
}

void VideoChangeSpeedInOptions::buildFor(VideoChangeSpeedTasks&) {
  using O = ChangeSpeedOptions;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  QHBoxLayout* row = panelRow(14);
  auto* folder = new PickDirectory(valueOf(&O::outputPath), setter(&O::outputPath), true, 120, false);
  bind(folder, &O::outputPath);
  folder->setObjectName(QStringLiteral("folderMenu"));
  row->addWidget(labelledColumn(QStringLiteral("Location:"), folder, 150));
  auto* speed = new ChangeVideoSpeedPopUp(valueOf(&O::speed), setter(&O::speed));
  bind(speed, &O::speed);
  speed->setObjectName(QStringLiteral("speedMenu"));
  row->addWidget(labelledColumn(QStringLiteral("Speed:"), speed, 100));
  // The trailing stretch takes the spare width, keeping both columns packed to the left.
  row->addStretch(1);
  column->addLayout(row);
  auto* remove =
      new DeleteOriginalFileSwitch(valueOf(&O::deleteOriginalFile), setter(&O::deleteOriginalFile), 20, true);
  bind(remove, &O::deleteOriginalFile);
  remove->setObjectName(QStringLiteral("deleteOriginal"));
  // Pins the switch to at least its preferred width, so a tight panel cannot clip it.
  remove->setMinimumWidth(remove->sizeHint().width());
  column->addWidget(remove, 0, Qt::AlignLeft);
}
