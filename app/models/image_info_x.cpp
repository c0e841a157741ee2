/*
 * Converts the facts of an image to and from JSON and formats three of them as labelled rows.
 */
#include "models/image_info_x.h"

#include "utils/helpers.h"

using namespace json_read;

ImageInfoX ImageInfoX::fromJson(const Json& map) {
  requireObjectValue(map, "ImageInfoX");
  ImageInfoX i;
  i.size = requireInt(map, "size");
  i.width = requireInt32(map, "width");
  i.height = requireInt32(map, "height");
  i.extensionName = requireString(map, "extensionName");
  // An absent or null key keeps the default of 1; requireInt32 alone would demand a number. This
  // matches toJson, which leaves the key out for 1.
  if (map.contains("frames") && !map.at("frames").is_null()) i.frames = requireInt32(map, "frames");
  return i;
}

Json ImageInfoX::toJson() const {
  Json j = Json::object();
  j["size"] = size;
  j["width"] = width;
  j["height"] = height;
  j["extensionName"] = text(extensionName);
  if (frames != 1) j["frames"] = frames;
  return j;
}

LabelledList ImageInfoX::info() const {
  return {{QStringLiteral("size"), formatBytes(size)},
          {QStringLiteral("resolution"), QStringLiteral("%1 x %2").arg(width).arg(height)},
          {QStringLiteral("extensionName"), extensionName.toUpper()}};
}
