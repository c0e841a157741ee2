#pragma once

#include <chrono>
#include <optional>

#include <QString>

#include "utils/json_read.h"

// Options of video flip / rotate, for one input file or as resolved for a queued task.
struct VideoFlipRotateOptions {
  std::optional<QString> outputPath;  // output folder choice: "Same as input", "Default" or a folder path
  std::optional<bool> deleteOriginalFile;  // delete the input after success
  std::optional<int> rotation;  // degrees
  std::optional<bool> flipHorizontal;
  std::optional<bool> flipVertical;
  std::optional<std::chrono::microseconds> start;  // trim start
  std::optional<std::chrono::microseconds> end;  // trim end

  // Throws json_read::JsonReadError naming the key when a present key has another type.
  static VideoFlipRotateOptions fromJson(const Json& map);
  Json toJson() const;
  // Per-file reset: everything but the trim becomes absent.
  void clearOptions();

  bool operator==(const VideoFlipRotateOptions&) const = default;
};
