#pragma once

#include <functional>

#include <QString>

#include "widgets/popup_menus/value_menu.h"

// The audio format menu: the face reads the name of the current format ("Opus"); the menu lists
// every row of audioFormatValues by name and hands the chosen row's value ("opus") on.
class AudioFormatPopup : public ValueMenu {
  Q_OBJECT

 public:
  AudioFormatPopup(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                   QWidget* parent = nullptr);

  // The name of a format key; the key itself when the table has no such row.
  static QString nameOf(const QString& value);
};
