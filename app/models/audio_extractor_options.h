#pragma once

#include <chrono>
#include <optional>

#include <QString>

#include "utils/json_read.h"

// Options of the audio extractor, for one input file or as resolved for a queued task.
struct AudioExtractorOptions {
  std::optional<QString> format;  // target audio format
  std::optional<QString> outputPath;  // output folder choice: "Same as input", "Default" or a folder path
  std::optional<bool> deleteOriginalFile;  // delete the input after success
  int trackNo = 0;  // audio stream to extract, counted from 0; never absent
  std::optional<std::chrono::microseconds> start;  // trim start
  std::optional<std::chrono::microseconds> end;  // trim end

  // Throws json_read::JsonReadError naming the key when a present key has another type.
  static AudioExtractorOptions fromJson(const Json& map);
  Json toJson() const;
  // Per-file reset: everything but the trim becomes absent, the track goes back to 0.
  void clearOptions();

  bool operator==(const AudioExtractorOptions&) const = default;
};
