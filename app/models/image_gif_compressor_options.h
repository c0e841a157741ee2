#pragma once

#include <optional>

#include <QString>

#include "utils/json_read.h"

// Options of the GIF compressor. Held in memory only: it has a JSON writer (for the usage
// record) but no reader, and task records do not store it.
struct ImageGifCompressorOptions {
  std::optional<QString> outputPath;  // output folder choice: "Same as input", "Default" or a folder path
  std::optional<int> quality;  // quality percentage
  std::optional<bool> deleteOriginalFile;  // delete the input after success
  std::optional<bool> preserveMetadata;  // keep the metadata

  Json toJson() const;
  // Per-file reset: every field becomes absent.
  void clearOptions();

  bool operator==(const ImageGifCompressorOptions&) const = default;
};
