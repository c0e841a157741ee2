#pragma once

#include <functional>

#include <QString>

#include "widgets/popup_menus/value_menu.h"

// The converter's per-file format menu: the row names of imageFormats, one per row, in order.
class ImageFormatPopup : public ValueMenu {
  Q_OBJECT

 public:
  ImageFormatPopup(const QString& value, std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);
};

// The compressor's format menu: "Same as input" ("copy") first, then the table's rows with their
// subtitles; the face reads "Same as input" or the value in capitals.
class BestForCompressImageFormat : public ValueMenu {
  Q_OBJECT

 public:
  BestForCompressImageFormat(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                             QWidget* parent = nullptr);

  static QString faceTextFor(const QString& value);
};
