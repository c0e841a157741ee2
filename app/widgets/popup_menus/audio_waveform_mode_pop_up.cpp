#include "widgets/popup_menus/audio_waveform_mode_pop_up.h"

#include "utils/value_tables.h"
#include "widgets/capital_case.h"

AudioWaveformModePopUp::AudioWaveformModePopUp(const QString& value, std::function<void(const QString&)> onChanged,
                                               bool compact, QWidget* parent)
    : ValueMenu({.value = value,
                 .faceText = capitalCase(value),
                 .rows = rowsOf(waveModes(),
                                [](const QString& key, const WaveModeEntry& row) { return Row{key, row.title}; }),
                 .onChanged = std::move(onChanged),
                 .compact = compact,
                 .faceSize = 13},
                parent) {
  setObjectName(QStringLiteral("waveModeMenu"));
}
