/*
 * Fills a ValueMenu with the resolution presets and their names. The face and the rows both take
 * their text from nameOf, so a preset reads the same in both places.
 */
#include "widgets/popup_menus/resolution_pop_up.h"

ResolutionPopUp::ResolutionPopUp(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                                 bool autoForCopy, QWidget* parent)
    : ValueMenu({.value = value,
                 .faceText = nameOf(value, autoForCopy),
                 .faceTextOf = [autoForCopy](const QString& v) { return nameOf(v, autoForCopy); },
                 .rows = rowsOf(_values(),
                                [autoForCopy](const QString& preset, const QString&) {
                                  // Only the shown name depends on `autoForCopy`; the row's value
                                  // stays the table key, so choosing "Auto" still reports "copy".
                                  return Row{preset, nameOf(preset, autoForCopy)};
                                }),
                 .onChanged = std::move(onChanged),
                 .compact = compact,
                 .faceSize = 13},
                parent) {}

const ValueTable<QString>& ResolutionPopUp::_values() {
  static const ValueTable<QString> values = {
      {"copy", "Same as input"}, {"2160p", "4K (2160p)"}, {"1440p", "Quad HD (1440p)"}, {"1080p", "Full HD (1080p)"},
      {"720p", "HD (720p)"},     {"480p", "SD (480p)"},   {"360p", "360p"},             {"240p", "240p"},
  };
  return values;
}

QString ResolutionPopUp::nameOf(const QString& value, bool autoForCopy) {
  // Tested before the lookup, because the table has a name of its own for "copy".
  if (autoForCopy && value == QLatin1String("copy")) return QStringLiteral("Auto");
  const QString* name = _values().find(value);
  // A value outside the table is shown as it is: "999p" reads "999p".
  return name ? *name : value;
}
