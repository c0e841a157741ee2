#pragma once

#include <functional>

#include <QString>

#include "utils/value_tables.h"
#include "widgets/popup_menus/value_menu.h"

// The compressor's quality menu: six constant-rate-factor presets, each a name above a line
// that says what it does to quality and size.
class CompressPopUp : public ValueMenu {
  Q_OBJECT

 public:
  struct Preset {
    QString name;
    QString subtitle;
  };

  CompressPopUp(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                QWidget* parent = nullptr);

  // The presets by constant rate factor, in menu order.
  static const ValueTable<Preset>& _values();
  static QString nameOf(const QString& value);
};
