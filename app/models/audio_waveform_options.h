#pragma once

#include <chrono>
#include <optional>

#include <QString>

#include "utils/json_read.h"
#include "models/image_with_size.h"

// Options of the waveform video, for one input file or as resolved for a queued task.
struct AudioWaveformOptions {
  std::optional<int> width;  // video width, pixels
  std::optional<int> height;  // video height, pixels
  std::optional<QString> waveFormColors;  // colour of the wave, hex text
  std::optional<QString> waveformMode;  // a key of waveModes
  std::optional<QString> waveformType;  // a key of waveType
  std::optional<QString> background;  // "#" colour, or the path of the background picture
  std::optional<QString> ratio;  // "Auto" or a ratio name
  std::optional<ImageWithSize> backgroundImage;  // picture behind the wave
  std::optional<bool> deleteOriginalFiles;  // delete the input after success
  std::optional<QString> outputPath;  // output folder choice: "Same as input", "Default" or a folder path
  std::optional<bool> useImageSize;  // take the video size from the background picture
  std::optional<std::chrono::microseconds> start;  // trim start
  std::optional<std::chrono::microseconds> end;  // trim end

  // Throws json_read::JsonReadError naming the key when a present key has another type, or
  // when a side lies outside OptionBounds::kVideoSide.
  static AudioWaveformOptions fromJson(const Json& map);
  Json toJson() const;
  // Per-file reset: everything but the trim becomes absent.
  void clearOptions();

  bool operator==(const AudioWaveformOptions&) const = default;
};
