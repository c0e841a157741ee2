#include "models/gif_maker_options.h"

using namespace json_read;

GifMakerOptions GifMakerOptions::fromJson(const Json& map) {
  requireObjectValue(map, "GifMakerOptions");
  GifMakerOptions o;
  o.outputPath = optionalString(map, "outputPath");
  o.resolution = optionalString(map, "resolution");
  o.framerate = optionalString(map, "framerate");
  o.quality = optionalString(map, "quality");
  o.deleteOriginalFile = optionalBool(map, "deleteOriginalFile");
  o.start = optionalMillis(map, "start");
  o.end = optionalMillis(map, "end");
  return o;
}

Json GifMakerOptions::toJson() const {
  Json j = Json::object();
  j["outputPath"] = orNull(outputPath);
  j["resolution"] = orNull(resolution);
  j["framerate"] = orNull(framerate);
  j["quality"] = orNull(quality);
  j["deleteOriginalFile"] = orNull(deleteOriginalFile);
  j["start"] = millisOrNull(start);
  j["end"] = millisOrNull(end);
  return j;
}

void GifMakerOptions::clearOptions() {
  outputPath.reset();
  resolution.reset();
  framerate.reset();
  quality.reset();
  deleteOriginalFile.reset();
}
