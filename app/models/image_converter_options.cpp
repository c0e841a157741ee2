/*
 * Reads, writes and resets the image converter options under three JSON keys, which the writer
 * creates even for absent options.
 */
#include "models/image_converter_options.h"

using namespace json_read;

ImageConverterOptions ImageConverterOptions::fromJson(const Json& map) {
  requireObjectValue(map, "ImageConverterOptions");
  ImageConverterOptions o;
  o.outputPath = optionalString(map, "outputPath");
  // Only the type is checked here, so an unknown format name is kept as it is.
  o.formatConvertTo = optionalString(map, "formatConvertTo");
  o.deleteOriginalFile = optionalBool(map, "deleteOriginalFile");
  return o;
}

Json ImageConverterOptions::toJson() const {
  Json j = Json::object();
  j["outputPath"] = orNull(outputPath);
  j["formatConvertTo"] = orNull(formatConvertTo);
  j["deleteOriginalFile"] = orNull(deleteOriginalFile);
  return j;
}

void ImageConverterOptions::clearOptions() {
  outputPath.reset();
  formatConvertTo.reset();
  deleteOriginalFile.reset();
}
