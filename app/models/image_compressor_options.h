#pragma once

#include <optional>

#include <QString>

#include "utils/json_read.h"

// Options of the image compressor, for one input image or as resolved for a queued task.
struct ImageCompressorOptions {
  std::optional<QString> outputPath;  // output folder choice: "Same as input", "Default" or a folder path
  std::optional<int> quality;  // quality percentage
  std::optional<bool> deleteOriginalFile;  // delete the input after success
  std::optional<bool> preserveMetadata;  // keep the image's metadata
  std::optional<QString> format;  // target format choice

  // Throws json_read::JsonReadError naming the key when a present key has another type, or
  // when the quality lies outside OptionBounds::kQuality.
  static ImageCompressorOptions fromJson(const Json& map);
  Json toJson() const;
  // Per-file reset: every field becomes absent.
  void clearOptions();

  bool operator==(const ImageCompressorOptions&) const = default;
};
