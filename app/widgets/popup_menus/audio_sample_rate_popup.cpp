/*
 * Binds the shared rate menu to the sample-rate table and passes the caller's filter on to its
 * rows.
 */
#include "widgets/popup_menus/audio_sample_rate_popup.h"

AudioSampleRatePopup::AudioSampleRatePopup(const QString& value, std::function<void(const QString&)> onChanged,
                                           bool compact, bool forMerger, const QStringList& offered, QWidget* parent)
    : AudioRatePopup(audioSampleRateValues(), value, std::move(onChanged), compact, forMerger, offered, parent) {}
