#pragma once

#include <chrono>
#include <optional>

#include <QString>

#include "utils/json_read.h"

// Options of the video compressor, for one input file or as resolved for a queued task.
struct CompressorOptions {
  std::optional<bool> deleteOriginalFile;  // delete the input after success
  std::optional<QString> formatConvertTo;  // target container; "copy" keeps the input's
  std::optional<QString> crf;  // constant-rate-factor value
  std::optional<QString> outputPath;  // output folder choice: "Same as input", "Default" or a folder path
  std::optional<std::chrono::microseconds> start;  // trim start
  std::optional<std::chrono::microseconds> end;  // trim end
  std::optional<int> percentage;  // carried with the record; the compression command does not use it

  // Throws json_read::JsonReadError naming the key when a present key has another type.
  static CompressorOptions fromJson(const Json& map);
  Json toJson() const;
  // Per-file reset: everything but the trim becomes absent.
  void clearOptions();

  bool operator==(const CompressorOptions&) const = default;
};
