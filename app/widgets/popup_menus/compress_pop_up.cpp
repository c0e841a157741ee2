/*
 * Offers fixed quality presets, using the rate factor as text for the value and the preset's name
 * for the face. Rows and face text draw on the same table, so they cannot drift apart.
 */
#include "widgets/popup_menus/compress_pop_up.h"

CompressPopUp::CompressPopUp(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                             QWidget* parent)
    : ValueMenu({.value = value,
                 .faceText = nameOf(value),
                 .faceTextOf = [](const QString& v) { return nameOf(v); },
                 .rows = rowsOf(_values(),
                                [](const QString& crf, const Preset& preset) {
                                  return Row{crf, preset.name, preset.subtitle};
                                }),
                 .onChanged = std::move(onChanged),
                 .compact = compact},
                parent) {}

// The table is built on the first call and lives until the program ends, so the returned reference
// and pointers into it stay valid.
const ValueTable<CompressPopUp::Preset>& CompressPopUp::_values() {
  static const ValueTable<Preset> values = {
      {"10", {"Very High Quality", "Near-lossless quality, very large file size"}},
      {"17", {"High Quality", "Visually lossless, high quality with a relatively larger file size"}},
      {"23", {"Default", "Balanced quality and file size"}},
      {"27", {"Medium Quality", "Moderate quality with a smaller file size"}},
      {"30", {"Low Quality", "Lower quality with a significantly smaller file size"}},
      {"35", {"Very Low Quality", "Lowest quality with the smallest file size"}},
  };
  return values;
}

QString CompressPopUp::nameOf(const QString& value) {
  const Preset* preset = _values().find(value);
  // "23" reads "Default", while a factor without a preset, such as "20", is shown as the number
  // itself.
  return preset ? preset->name : value;
}
