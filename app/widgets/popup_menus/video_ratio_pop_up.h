#pragma once

#include <functional>

#include <QString>

#include "widgets/popup_menus/value_menu.h"

// The aspect-ratio menu over videoRatioValues, in table order: the face reads the current
// ratio's name as written. `disableAuto` greys the "Auto" row (a tool whose frame cannot keep
// the input's shape). Hands the chosen ratio's name to `onChanged`.
class VideoRatioPopUp : public ValueMenu {
  Q_OBJECT

 public:
  VideoRatioPopUp(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                  bool disableAuto = false, QWidget* parent = nullptr);
};
