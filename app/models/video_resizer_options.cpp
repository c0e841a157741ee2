/*
 * Converts the resize options to and from JSON, with null standing for an unset option. The size
 * limits are applied while reading only: a width or height assigned directly is written as it is.
 */
#include "models/video_resizer_options.h"

#include "utils/option_bounds.h"

using namespace json_read;

VideoReSizerOptions VideoReSizerOptions::fromJson(const Json& map) {
  requireObjectValue(map, "VideoReSizerOptions");
  VideoReSizerOptions o;
  // Width and height share one range, so a limit changed in OptionBounds applies to both sides.
  constexpr WholeRange side = OptionBounds::kVideoSide;
  o.width = optionalInt32Within(map, "width", side.least, side.most);
  o.height = optionalInt32Within(map, "height", side.least, side.most);
  o.ratio = optionalString(map, "ratio");
  o.fit = optionalString(map, "fit");
  o.outputPath = optionalString(map, "outputPath");
  o.start = optionalMillis(map, "start");
  o.end = optionalMillis(map, "end");
  o.deleteOriginalFile = optionalBool(map, "deleteOriginalFile");
  return o;
}

Json VideoReSizerOptions::toJson() const {
  Json j = Json::object();
  j["width"] = orNull(width);
  j["height"] = orNull(height);
  j["ratio"] = orNull(ratio);
  j["fit"] = orNull(fit);
  j["outputPath"] = orNull(outputPath);
  j["deleteOriginalFile"] = orNull(deleteOriginalFile);
  j["start"] = millisOrNull(start);
  j["end"] = millisOrNull(end);
  return j;
}

// An option added to the struct must be reset here too, or it would carry over a per-file reset;
// start and end keep their values.
void VideoReSizerOptions::clearOptions() {
  width.reset();
  height.reset();
  ratio.reset();
  fit.reset();
  outputPath.reset();
  deleteOriginalFile.reset();
}
