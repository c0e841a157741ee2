#pragma once

#include <functional>

#include <QString>

#include "utils/value_tables.h"
#include "widgets/popup_menus/value_menu.h"

// The resolution preset menu: "Same as input" (or "Auto" with `autoForCopy`) and the standard
// heights from 2160p down to 240p.
class ResolutionPopUp : public ValueMenu {
  Q_OBJECT

 public:
  ResolutionPopUp(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                  bool autoForCopy = false, QWidget* parent = nullptr);

  // The presets' names by value, in menu order.
  static const ValueTable<QString>& _values();
  static QString nameOf(const QString& value, bool autoForCopy);
};
