/*
 * Lays out a label and a switch in one row, and passes the change callback straight to the switch,
 * which also receives values set from outside.
 */
#include "widgets/delete_original_file_switch.h"

#include <QHBoxLayout>

#include "widgets/sub_title_text.h"
#include "widgets/toggle_switch.h"

DeleteOriginalFileSwitch::DeleteOriginalFileSwitch(bool value, std::function<void(bool)> onChanged,
                                                   double gapWidth, bool compact, QWidget* parent)
    : QWidget(parent) {
  setMinimumHeight(30);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  const TextStyle style = compact ? TextStyle{12, 400, 0, std::nullopt} : TextStyle{14, 400, -0.4, std::nullopt};
  auto* label = new SubTitleText(QStringLiteral("Delete original files"), {}, 14, style, this);
  row->addWidget(label, 0, Qt::AlignVCenter);
  // The cast drops the fraction: a gap of 7.9 becomes 7.
  row->addSpacing(static_cast<int>(gapWidth));
  _switch = new ToggleSwitch(value, std::move(onChanged), compact ? 30 : 40,
                             QColor::fromRgba(kAccentColor), this);
  row->addWidget(_switch, 0, Qt::AlignVCenter);
  // The stretch takes up the spare width, so label and switch stay together at the row's start.
  row->addStretch();
}

void DeleteOriginalFileSwitch::setValue(bool value) { _switch->setValue(value); }
