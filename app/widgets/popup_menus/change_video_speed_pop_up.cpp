/*
 * Fills the shared value menu with the speed labels, always in the compact form.
 */
#include "widgets/popup_menus/change_video_speed_pop_up.h"

#include "providers/tools/video/video_change_speed_tasks.h"

namespace {

QList<ValueMenu::Row> speedRows() {
  QList<ValueMenu::Row> rows;
  // Each label serves as both value and shown text, so the face needs no lookup to translate it.
  for (const QString& label : VideoChangeSpeedTasks::speedLabels()) rows << ValueMenu::Row{label, label};
  return rows;
}

}  // namespace

ChangeVideoSpeedPopUp::ChangeVideoSpeedPopUp(const QString& value, std::function<void(const QString&)> onChanged,
                                             QWidget* parent)
    : ValueMenu(
          {.value = value, .faceText = value, .rows = speedRows(), .onChanged = std::move(onChanged), .compact = true},
          parent) {}
