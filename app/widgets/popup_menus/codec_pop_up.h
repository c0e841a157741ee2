#pragma once

#include <functional>

#include <QString>

#include "widgets/popup_menus/value_menu.h"

// The video codec menu for one container: the face reads "Same as input" for "copy", else the
// codec key in capitals; the menu lists the codecs the converter offers for `format`, each as
// its name above its subtitle. Choosing one hands its (lower-case) value to `onChanged`.
class CodecPopUp : public ValueMenu {
  Q_OBJECT

 public:
  CodecPopUp(const QString& value, const QString& format, std::function<void(const QString&)> onChanged,
             bool compact, QWidget* parent = nullptr);

  // The codecs of another container; the value stays until the owner shows a new one.
  void setFormat(const QString& format);

  static QString faceTextFor(const QString& value);
};
