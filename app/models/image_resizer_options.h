#pragma once

#include <optional>

#include <QString>

#include "utils/json_read.h"

// Options of the image resizer, for one input image or as resolved for a queued task.
struct ImageResizerOptions {
  std::optional<QString> outputPath;  // output folder choice: "Same as input", "Default" or a folder path
  std::optional<int> width;  // pixels
  std::optional<int> height;  // pixels
  std::optional<QString> backgroundColor;  // colour around the scaled picture, hex text
  std::optional<bool> deleteOriginalFile;  // delete the input after success
  std::optional<bool> useWidthOnly;  // scale by the width alone
  std::optional<bool> useHeightOnly;  // scale by the height alone

  // Throws json_read::JsonReadError naming the key when a present key has another type, or
  // when a side lies outside OptionBounds::kPictureSide.
  static ImageResizerOptions fromJson(const Json& map);
  Json toJson() const;
  // Per-file reset: every field becomes absent.
  void clearOptions();

  bool operator==(const ImageResizerOptions&) const = default;
};
