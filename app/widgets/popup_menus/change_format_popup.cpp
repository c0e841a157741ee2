/*
 * Turns the video format table into menu rows, deciding for each whether it can be chosen, and
 * names the current format through the same table.
 */
#include "widgets/popup_menus/change_format_popup.h"

#include "utils/value_tables.h"

namespace {

QList<ValueMenu::Row> formatRows(bool copyAllowed, const QStringList& disabledValues) {
  return ValueMenu::rowsOf(videoFormatValues(), [&](const QString&, const VideoFormatEntry& row) {
    const bool excludedCopy = !copyAllowed && row.value == QLatin1String("copy");
    // With copying disallowed, "copy" gets false for choosable and true for the last flag. A value
    // in disabledValues gets false for choosable, but its last flag stays false unless it is that
    // excluded "copy".
    return ValueMenu::Row{row.value, row.name, {}, !excludedCopy && !disabledValues.contains(row.value), excludedCopy};
  });
}

}  // namespace

ChangeFormatPopup::ChangeFormatPopup(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                                     bool copyAllowed, QStringList disabledValues, QWidget* parent)
    : ValueMenu({.value = value,
                 .faceText = faceTextFor(value),
                 .faceTextOf = &faceTextFor,
                 .rows = formatRows(copyAllowed, disabledValues),
                 .onChanged = std::move(onChanged),
                 .compact = compact},
                parent) {}

QString ChangeFormatPopup::faceTextFor(const QString& value) {
  const VideoFormatEntry* row = videoFormatValues().find(value);
  return row ? row->name : value;
}
