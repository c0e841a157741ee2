#pragma once

#include <chrono>
#include <optional>

#include <QString>

#include "utils/json_read.h"

// Options of the video resizer, for one input file or as resolved for a queued task.
struct VideoReSizerOptions {
  std::optional<int> width;  // target width, pixels
  std::optional<int> height;  // target height, pixels
  std::optional<QString> ratio;  // "Auto" or a ratio name
  std::optional<QString> fit;  // "blur" or a colour as hex text
  std::optional<QString> outputPath;  // output folder choice: "Same as input", "Default" or a folder path
  std::optional<std::chrono::microseconds> start;  // trim start
  std::optional<std::chrono::microseconds> end;  // trim end
  std::optional<bool> deleteOriginalFile;  // delete the input after success

  // Throws json_read::JsonReadError naming the key when a present key has another type, or
  // when a side lies outside OptionBounds::kVideoSide.
  static VideoReSizerOptions fromJson(const Json& map);
  Json toJson() const;
  // Per-file reset: everything but the trim becomes absent.
  void clearOptions();

  bool operator==(const VideoReSizerOptions&) const = default;
};
