#pragma once

#include <chrono>
#include <optional>

#include <QString>

#include "utils/json_read.h"
#include "utils/task_helper/media_information.h"

// Options of the video merger for one merged input. In a task record, one per input in merge
// order, carrying the input's path and probed information.
struct VideoMergerOptions {
  std::optional<QString> fit;  // "blur" or a colour as hex text
  std::optional<QString> resolution;  // output frame size choice
  std::optional<QString> format;  // target container
  std::optional<QString> ratio;  // "Auto" or a ratio name
  std::optional<QString> inputPath;  // this input's path
  std::optional<QString> outputPath;  // output folder choice ("Same as first input", ...)
  std::optional<bool> deleteOriginalFile;  // delete the inputs after success
  std::optional<int> audioTrackNo;  // audio stream of this input to use
  std::optional<MediaInformation> inputInfo;  // this input's probed information
  std::optional<std::chrono::microseconds> start;  // trim start of this input
  std::optional<std::chrono::microseconds> end;  // trim end of this input

  // Throws json_read::JsonReadError naming the key when a present key has another type.
  static VideoMergerOptions fromJson(const Json& map);
  Json toJson() const;

  bool operator==(const VideoMergerOptions&) const = default;
};
