/*
 * Reads and writes a picture path with its size. A missing key stops the read with an error, but
 * no range is given for the sizes.
 */
#include "models/image_with_size.h"

using namespace json_read;

ImageWithSize ImageWithSize::fromJson(const Json& map) {
  requireObjectValue(map, "ImageWithSize");
  ImageWithSize image;
  image.path = requireString(map, "path");
  image.width = requireReal(map, "width", WholeNumbers::accepted);
  image.height = requireReal(map, "height", WholeNumbers::accepted);
  return image;
}

Json ImageWithSize::toJson() const {
  Json j = Json::object();
  j["path"] = text(path);
  j["width"] = width;
  j["height"] = height;
  return j;
}
