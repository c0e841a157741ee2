/*
 * Builds two image format menus on the shared value menu. The first takes both its rows and its
 * face text from the format table; the second puts a "copy" row before its own table's rows and
 * derives the face text from the value without a lookup.
 */
#include "widgets/popup_menus/image_format_popup.h"

#include "utils/value_tables.h"

namespace {

QString imageFormatName(const QString& value) {
  const ImageFormatEntry* row = imageFormats().find(value);
  // A value missing from the table falls back to its capitals, so "abc" would read "ABC".
  return row ? row->name : value.toUpper();
}

QList<ValueMenu::Row> compressRows() {
  // The input's own format, written again at the chosen quality like every other choice.
  QList<ValueMenu::Row> rows{{QStringLiteral("copy"), QStringLiteral("Same as input"),
                              QStringLiteral("Same format, at the chosen quality")}};
  // The table's rows are appended to the list that already holds "copy", which keeps that choice
  // on top.
  rows << ValueMenu::rowsOf(bestForCompressimageFormats(), [](const QString&, const CompressImageFormatEntry& row) {
    return ValueMenu::Row{row.value, row.name, row.subtitle};
  });
  return rows;
}

}  // namespace

// The compact form is fixed here, while the compressor's menu leaves it to the caller.
ImageFormatPopup::ImageFormatPopup(const QString& value, std::function<void(const QString&)> onChanged, QWidget* parent)
    : ValueMenu({.value = value,
                 .faceText = imageFormatName(value),
                 .faceTextOf = [](const QString& v) { return imageFormatName(v); },
                 .rows = ValueMenu::rowsOf(imageFormats(),
                                           [](const QString&, const ImageFormatEntry& row) {
                                             return ValueMenu::Row{row.value, row.name};
                                           }),
                 .onChanged = std::move(onChanged),
                 .compact = true},
                parent) {}

BestForCompressImageFormat::BestForCompressImageFormat(const QString& value,
                                                       std::function<void(const QString&)> onChanged, bool compact,
                                                       QWidget* parent)
    : ValueMenu({.value = value,
                 .faceText = faceTextFor(value),
                 .faceTextOf = &faceTextFor,
                 .rows = compressRows(),
                 .onChanged = std::move(onChanged),
                 .compact = compact},
                parent) {}

// The face can differ from the chosen row's name, because it shows the value in capitals and not
// the table's name.
QString BestForCompressImageFormat::faceTextFor(const QString& value) {
  return value == QLatin1String("copy") ? QStringLiteral("Same as input") : value.toUpper();
}
