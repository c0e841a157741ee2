/*
 * Reads, writes and resets the image resizer options. Reading checks the value types and the
 * bounds of both sides, while toJson writes what it holds unchecked, so a side out of bounds is
 * written but refused on the next read.
 */
#include "models/image_resizer_options.h"

#include "utils/option_bounds.h"

using namespace json_read;

ImageResizerOptions ImageResizerOptions::fromJson(const Json& map) {
  requireObjectValue(map, "ImageResizerOptions");
  ImageResizerOptions o;
  o.outputPath = optionalString(map, "outputPath");
  constexpr WholeRange side = OptionBounds::kPictureSide;
  o.width = optionalInt32Within(map, "width", side.least, side.most);
  o.height = optionalInt32Within(map, "height", side.least, side.most);
  o.backgroundColor = optionalString(map, "backgroundColor");
  o.deleteOriginalFile = optionalBool(map, "deleteOriginalFile");
  // The two flags are read independently: both may be true, or one may come without its side, and
  // neither case is refused here.
  o.useWidthOnly = optionalBool(map, "useWidthOnly");
  o.useHeightOnly = optionalBool(map, "useHeightOnly");
  return o;
}

Json ImageResizerOptions::toJson() const {
  Json j = Json::object();
  j["outputPath"] = orNull(outputPath);
  j["width"] = orNull(width);
  j["height"] = orNull(height);
  j["backgroundColor"] = orNull(backgroundColor);
  j["deleteOriginalFile"] = orNull(deleteOriginalFile);
  j["useHeightOnly"] = orNull(useHeightOnly);
  j["useWidthOnly"] = orNull(useWidthOnly);
  return j;
}

void ImageResizerOptions::clearOptions() {
  outputPath.reset();
  width.reset();
  height.reset();
  backgroundColor.reset();
  deleteOriginalFile.reset();
  useWidthOnly.reset();
  useHeightOnly.reset();
}
