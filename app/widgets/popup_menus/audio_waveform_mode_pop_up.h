#pragma once

#include <functional>

#include <QString>

#include "widgets/popup_menus/value_menu.h"

// The waveform's drawing mode over waveModes, in table order: the face reads the current mode in
// capital case ("Cline"); each row shows the mode's title. Hands the chosen mode to `onChanged`.
class AudioWaveformModePopUp : public ValueMenu {
  Q_OBJECT

 public:
  AudioWaveformModePopUp(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                         QWidget* parent = nullptr);
};
