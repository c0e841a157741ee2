#pragma once

#include <functional>

#include <QString>

#include "widgets/popup_menus/audio_rate_popup.h"

// The audio bit-rate menu over audioBitrateValues: "Same as input" (or "Auto" for the merger)
// and 32 to 320 kbps; the choice goes on as "copy" or the number as text ("128").
class AudioBitratePopup : public AudioRatePopup {
  Q_OBJECT

 public:
  AudioBitratePopup(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                    bool forMerger = false, QWidget* parent = nullptr);
};
