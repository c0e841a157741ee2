#include "models/gif_maker_options.h"

#include <string>

#include "utils/option_bounds.h"

using namespace json_read;

namespace {

// A stored frame rate is "copy" or a number of frames a GIF plays per second; a number past
// that range is refused as a whole number out of range is.
std::optional<QString> gifFramerate(const Json& map) {
  std::optional<QString> rate = optionalString(map, "framerate");
  if (!rate) return rate;
  bool ok = false;
  const double value = rate->trimmed().toDouble(&ok);
  // Read as the tool reads it: the whole part counts.
  constexpr WholeRange fps = OptionBounds::kGifFps;
  if (ok && !(value >= fps.least && value < fps.most + 1)) {
    throw JsonReadError("framerate", "frame rate out of range: " + rate->toStdString());
  }
  return rate;
}

}  // namespace

GifMakerOptions GifMakerOptions::fromJson(const Json& map) {
  requireObjectValue(map, "GifMakerOptions");
  GifMakerOptions o;
  o.outputPath = optionalString(map, "outputPath");
  o.resolution = optionalString(map, "resolution");
  o.framerate = gifFramerate(map);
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
