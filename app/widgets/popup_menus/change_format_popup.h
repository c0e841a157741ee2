#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "widgets/popup_menus/value_menu.h"

// The container menu: the face reads the name of the current container; the menu lists every
// row of videoFormatValues. "Same as input" can be chosen only with `copyAllowed` (otherwise
// its name is in the secondary text colour), and no value of `disabledValues` can; such rows
// are drawn at half opacity.
class ChangeFormatPopup : public ValueMenu {
  Q_OBJECT

 public:
  ChangeFormatPopup(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                    bool copyAllowed, QStringList disabledValues = {}, QWidget* parent = nullptr);

  static QString faceTextFor(const QString& value);
};
