#pragma once

#include <chrono>
#include <optional>

#include <QString>

#include "utils/json_read.h"
#include "utils/task_helper/media_information.h"

// Options of the audio merger for one merged input. In a task record, one per input in merge
// order, carrying the input's path and probed information.
struct AudioMergerOptions {
  std::optional<QString> inputPath;  // this input's path
  std::optional<MediaInformation> inputInfo;  // this input's probed information
  std::optional<QString> format;  // target audio format
  std::optional<QString> outputPath;  // output folder choice ("Same as first input", ...)
  std::optional<std::chrono::microseconds> start;  // trim start of this input
  std::optional<std::chrono::microseconds> end;  // trim end of this input
  std::optional<QString> bitrate;  // target bit rate choice
  std::optional<QString> sampleRate;  // target sample rate choice
  std::optional<bool> deleteOriginalFile;  // delete the inputs after success

  // Throws json_read::JsonReadError naming the key when a present key has another type.
  static AudioMergerOptions fromJson(const Json& map);
  Json toJson() const;

  bool operator==(const AudioMergerOptions&) const = default;
};
