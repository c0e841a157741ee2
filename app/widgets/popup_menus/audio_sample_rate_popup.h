#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "widgets/popup_menus/audio_rate_popup.h"

// The sample-rate menu over audioSampleRateValues: "Same as input" (or "Auto" for the merger)
// and 22.05 to 192 kHz; the choice goes on as "copy" or the number of Hz as text ("44100").
// `offered` lists the keys a format's encoder writes (empty: every row).
class AudioSampleRatePopup : public AudioRatePopup {
  Q_OBJECT

 public:
  AudioSampleRatePopup(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                       bool forMerger = false, const QStringList& offered = {}, QWidget* parent = nullptr);
};
