/*
 * Reads image compressor options from a JSON object, writes them back and resets them. Reader and
 * writer use the same five keys, and toJson creates all five even when an option is absent.
 */
#include "models/image_compressor_options.h"

#include "utils/option_bounds.h"

using namespace json_read;

ImageCompressorOptions ImageCompressorOptions::fromJson(const Json& map) {
  requireObjectValue(map, "ImageCompressorOptions");
  ImageCompressorOptions o;
  o.outputPath = optionalString(map, "outputPath");
  // The range is checked on reading only: toJson would write an out-of-range quality that this
  // line then refuses.
  o.quality = optionalInt32Within(map, "quality", OptionBounds::kQuality.least, OptionBounds::kQuality.most);
  o.deleteOriginalFile = optionalBool(map, "deleteOriginalFile");
  o.preserveMetadata = optionalBool(map, "preserveMetadata");
  o.format = optionalString(map, "format");
  return o;
}

Json ImageCompressorOptions::toJson() const {
  Json j = Json::object();
  j["outputPath"] = orNull(outputPath);
  j["quality"] = orNull(quality);
  j["deleteOriginalFile"] = orNull(deleteOriginalFile);
  j["preserveMetadata"] = orNull(preserveMetadata);
  j["format"] = orNull(format);
  return j;
}

void ImageCompressorOptions::clearOptions() {
  outputPath.reset();
  quality.reset();
  deleteOriginalFile.reset();
  preserveMetadata.reset();
  format.reset();
}
