#pragma once

#include <chrono>
#include <optional>

#include <QString>

#include "utils/json_read.h"

// Options of the audio converter, for one input file or as resolved for a queued task.
struct AudioConverterOptions {
  std::optional<QString> formatConvertTo;  // target audio format
  std::optional<QString> outputPath;  // output folder choice: "Same as input", "Default" or a folder path
  std::optional<QString> biterate;  // target bit rate choice
  std::optional<QString> sampleRate;  // target sample rate choice
  std::optional<std::chrono::microseconds> start;  // trim start
  std::optional<std::chrono::microseconds> end;  // trim end
  std::optional<bool> deleteOriginalFile;  // delete the input after success

  // Throws json_read::JsonReadError naming the key when a present key has another type.
  static AudioConverterOptions fromJson(const Json& map);
  Json toJson() const;
  // Per-file reset: everything but the trim becomes absent.
  void clearOptions();

  bool operator==(const AudioConverterOptions&) const = default;
};
