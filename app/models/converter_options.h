#pragma once

#include <chrono>
#include <optional>

#include <QString>

#include "utils/json_read.h"

// Options of the video converter, for one input file (absent field: use the tool-wide value) or
// as resolved for a queued task. Trims are written as whole milliseconds.
struct ConverterOptions {
  std::optional<bool> deleteOriginalFile;  // delete the input after success
  std::optional<QString> formatConvertTo;  // target container
  std::optional<QString> videoCodec;  // target video codec
  std::optional<QString> outputPath;  // output folder choice: "Same as input", "Default" or a folder path
  std::optional<QString> quality;  // target resolution choice; "copy" keeps the input's
  std::optional<std::chrono::microseconds> start;  // trim start
  std::optional<std::chrono::microseconds> end;  // trim end

  // Throws json_read::JsonReadError naming the key when a present key has another type.
  static ConverterOptions fromJson(const Json& map);
  Json toJson() const;
  // Per-file reset: everything but the trim becomes absent.
  void clearOptions();

  bool operator==(const ConverterOptions&) const = default;
};
