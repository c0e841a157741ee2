#pragma once

#include <functional>

#include <QString>

#include "widgets/popup_menus/value_menu.h"

// The waveform's shape over waveType, in table order: the face reads the current row's name
// ("Circle"). Hands the chosen value to `onChanged`.
class AudioWaveformTypePopUp : public ValueMenu {
  Q_OBJECT

 public:
  AudioWaveformTypePopUp(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                         QWidget* parent = nullptr);
};
