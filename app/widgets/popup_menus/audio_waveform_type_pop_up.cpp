/*
 * Fills the shared value menu from the waveform shape table, with one name lookup for the first
 * face text and for later ones.
 */
#include "widgets/popup_menus/audio_waveform_type_pop_up.h"

#include "utils/value_tables.h"

namespace {
QString nameOf(const QString& value) {
  const WaveTypeEntry* row = waveType().find(value);
  // A value without a row is shown as it stands.
  return row ? row->name : value;
}
}  // namespace

AudioWaveformTypePopUp::AudioWaveformTypePopUp(const QString& value, std::function<void(const QString&)> onChanged,
                                               bool compact, QWidget* parent)
    : ValueMenu({.value = value,
                 .faceText = nameOf(value),
                 .faceTextOf = [](const QString& v) { return nameOf(v); },
                 .rows = rowsOf(waveType(),
                                [](const QString& key, const WaveTypeEntry& row) {
                                  // The table key is the value handed on, so it is also what the
                                  // name lookup expects back.
                                  return Row{key, row.name};
                                }),
                 .onChanged = std::move(onChanged),
                 .compact = compact,
                 .faceSize = 13},
                parent) {
  setObjectName(QStringLiteral("waveTypeMenu"));
}
