/*
 * Moves an image's crop, flip and rotation, together with the output choices, between memory and
 * JSON. The reader checks types but not whether the crop fits a picture.
 */
#include "models/image_editor_options.h"

using namespace json_read;

ImageEditorOptions ImageEditorOptions::fromJson(const Json& map) {
  requireObjectValue(map, "ImageEditorOptions");
  ImageEditorOptions o;
  o.cropX = optionalReal(map, "cropX", WholeNumbers::accepted);
  o.cropY = optionalReal(map, "cropY", WholeNumbers::accepted);
  o.cropWidth = optionalReal(map, "cropWidth", WholeNumbers::accepted);
  o.cropHeight = optionalReal(map, "cropHeight", WholeNumbers::accepted);
  o.flipX = optionalBool(map, "flipX");
  o.flipY = optionalBool(map, "flipY");
  // No range is given, so an angle such as 450 is kept as it is.
  o.rotateAngle = optionalInt32(map, "rotateAngle");
  o.outputPath = optionalString(map, "outputPath");
  o.deleteOriginalFile = optionalBool(map, "deleteOriginalFile");
  return o;
}

Json ImageEditorOptions::toJson() const {
  Json j = Json::object();
  j["cropX"] = orNull(cropX);
  j["cropY"] = orNull(cropY);
  j["cropWidth"] = orNull(cropWidth);
  j["cropHeight"] = orNull(cropHeight);
  j["flipX"] = orNull(flipX);
  j["flipY"] = orNull(flipY);
  j["rotateAngle"] = orNull(rotateAngle);
  j["outputPath"] = orNull(outputPath);
  j["deleteOriginalFile"] = orNull(deleteOriginalFile);
  return j;
}

void ImageEditorOptions::clearOptions() {
  outputPath.reset();
  deleteOriginalFile.reset();
}

// With only cropWidth set, to 640, this gives 640 by 0, which QSizeF::isEmpty() reports as empty,
// so a half-set crop does not look like a usable size.
QSizeF ImageEditorOptions::size() const { return QSizeF(cropWidth.value_or(0.0), cropHeight.value_or(0.0)); }
