/*
 * Binds the shared rate menu to the bit-rate table, with an empty filter that keeps every row.
 */
#include "widgets/popup_menus/audio_bitrate_popup.h"

AudioBitratePopup::AudioBitratePopup(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                                     bool forMerger, QWidget* parent)
    : AudioRatePopup(audioBitrateValues(), value, std::move(onChanged), compact, forMerger, {}, parent) {}
