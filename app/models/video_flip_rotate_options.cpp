/*
 * Converts the flip and rotate options to and from JSON. An unset option is written as null and
 * read back as unset, so it stays distinct from false or 0 through a round trip.
 */
#include "models/video_flip_rotate_options.h"

using namespace json_read;

VideoFlipRotateOptions VideoFlipRotateOptions::fromJson(const Json& map) {
  requireObjectValue(map, "VideoFlipRotateOptions");
  VideoFlipRotateOptions o;
  o.outputPath = optionalString(map, "outputPath");
  o.deleteOriginalFile = optionalBool(map, "deleteOriginalFile");
  o.rotation = optionalInt32(map, "rotation");
  o.flipHorizontal = optionalBool(map, "flipHorizontal");
  o.flipVertical = optionalBool(map, "flipVertical");
  o.start = optionalMillis(map, "start");
  o.end = optionalMillis(map, "end");
  return o;
}

Json VideoFlipRotateOptions::toJson() const {
  Json j = Json::object();
  j["outputPath"] = orNull(outputPath);
  j["deleteOriginalFile"] = orNull(deleteOriginalFile);
  j["rotation"] = orNull(rotation);
  j["flipHorizontal"] = orNull(flipHorizontal);
  j["flipVertical"] = orNull(flipVertical);
  j["start"] = millisOrNull(start);
  j["end"] = millisOrNull(end);
  return j;
}

// A reset option is unset, not false or 0, and toJson then writes it as null. An option added to
// the struct must be reset here as well, or it would survive the per-file reset.
void VideoFlipRotateOptions::clearOptions() {
  outputPath.reset();
  deleteOriginalFile.reset();
  rotation.reset();
  flipHorizontal.reset();
  flipVertical.reset();
}
