#pragma once

#include <optional>

#include <QString>

#include "utils/json_read.h"

// Options of the image converter, for one input image or as resolved for a queued task.
struct ImageConverterOptions {
  std::optional<QString> outputPath;  // output folder choice: "Same as input", "Default" or a folder path
  std::optional<QString> formatConvertTo;  // target image format
  std::optional<bool> deleteOriginalFile;  // delete the input after success

  // Throws json_read::JsonReadError naming the key when a present key has another type.
  static ImageConverterOptions fromJson(const Json& map);
  Json toJson() const;
  // Per-file reset: every field becomes absent.
  void clearOptions();

  bool operator==(const ImageConverterOptions&) const = default;
};
