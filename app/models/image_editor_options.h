#pragma once

#include <optional>

#include <QString>
#include <QSizeF>

#include "utils/json_read.h"

// Crop, flip and rotation of one image, set by the image editor and applied by every image
// tool. Crop values are reals; a whole number is accepted when reading (older writers printed
// 100.0 as 100).
struct ImageEditorOptions {
  std::optional<double> cropX;  // left edge of the crop, pixels
  std::optional<double> cropY;  // top edge of the crop, pixels
  std::optional<double> cropWidth;  // pixels
  std::optional<double> cropHeight;  // pixels
  std::optional<bool> flipX;  // mirror left to right
  std::optional<bool> flipY;  // mirror top to bottom
  std::optional<int> rotateAngle;  // degrees
  std::optional<QString> outputPath;  // output folder choice: "Same as input", "Default" or a folder path
  std::optional<bool> deleteOriginalFile;  // delete the input after success

  // Throws json_read::JsonReadError naming the key when a present key has another type.
  static ImageEditorOptions fromJson(const Json& map);
  Json toJson() const;
  // Per-file reset: only the folder and the delete choice; the edits stay.
  void clearOptions();
  // cropWidth by cropHeight, each 0 when absent.
  QSizeF size() const;

  bool operator==(const ImageEditorOptions&) const = default;
};
