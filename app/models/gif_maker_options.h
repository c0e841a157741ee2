#pragma once

#include <chrono>
#include <optional>

#include <QString>

#include "utils/json_read.h"

// Options of the GIF maker, for one input file or as resolved for a queued task.
struct GifMakerOptions {
  std::optional<QString> outputPath;  // output folder choice: "Same as input", "Default" or a folder path
  std::optional<QString> resolution;  // frame size choice
  std::optional<QString> framerate;  // frames per second
  std::optional<QString> quality;  // quality choice
  std::optional<bool> deleteOriginalFile;  // delete the input after success
  std::optional<std::chrono::microseconds> start;  // trim start
  std::optional<std::chrono::microseconds> end;  // trim end

  // Throws json_read::JsonReadError naming the key when a present key has another type, or
  // when the frame rate is a number outside OptionBounds::kGifFps.
  static GifMakerOptions fromJson(const Json& map);
  Json toJson() const;
  // Per-file reset: everything but the trim becomes absent.
  void clearOptions();

  bool operator==(const GifMakerOptions&) const = default;
};
