/*
 * Fills the shared value menu from the audio format table. The first face text and every later one
 * go through the same name lookup, so a value reads alike at the start and after a change.
 */
#include "widgets/popup_menus/audio_format_popup.h"

#include "utils/value_tables.h"

AudioFormatPopup::AudioFormatPopup(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                                   QWidget* parent)
    : ValueMenu({.value = value,
                 .faceText = nameOf(value),
                 .faceTextOf = [](const QString& v) { return nameOf(v); },
                 .rows = rowsOf(audioFormatValues(),
                                [](const QString&, const AudioFormatEntry& row) {
                                  return Row{row.value, row.name};
                                }),
                 .onChanged = std::move(onChanged),
                 .compact = compact,
                 .faceSize = 13},
                parent) {}

QString AudioFormatPopup::nameOf(const QString& value) {
  const AudioFormatEntry* row = audioFormatValues().find(value);
  // The lookup yields a null pointer for an unknown key, so it is tested before the name is read.
  return row ? row->name : value;
}
