#pragma once

#include <functional>

#include <QString>

#include "widgets/popup_menus/value_menu.h"

// The speed menu of the per-file panel: the face reads the current label ("1.5x"); the menu
// lists the speed labels in order and hands the chosen label on.
class ChangeVideoSpeedPopUp : public ValueMenu {
  Q_OBJECT

 public:
  ChangeVideoSpeedPopUp(const QString& value, std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);
};
