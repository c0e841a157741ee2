/*
 * Converts the merge options of one input to and from JSON, including the nested probed
 * information. Unset options are written as null and come back unset.
 */
#include "models/video_merger_options.h"

using namespace json_read;

VideoMergerOptions VideoMergerOptions::fromJson(const Json& map) {
  requireObjectValue(map, "VideoMergerOptions");
  VideoMergerOptions o;
  o.fit = optionalString(map, "fit");
  o.resolution = optionalString(map, "resolution");
  o.format = optionalString(map, "format");
  o.ratio = optionalString(map, "ratio");
  o.inputPath = optionalString(map, "inputPath");
  o.outputPath = optionalString(map, "outputPath");
  o.deleteOriginalFile = optionalBool(map, "deleteOriginalFile");
  o.audioTrackNo = optionalInt32(map, "audioTrackNo");
  // Here optionalValue only tells whether there is a value other than null; the value itself is
  // then fetched with at(), which cannot miss. The nested call puts "inputInfo" in front of the
  // key an inner error names.
  if (optionalValue(map, "inputInfo")) {
    o.inputInfo = nested("inputInfo", [&] { return MediaInformation::fromJson(map.at("inputInfo")); });
  }
  o.start = optionalMillis(map, "start");
  o.end = optionalMillis(map, "end");
  return o;
}

Json VideoMergerOptions::toJson() const {
  Json j = Json::object();
  j["fit"] = orNull(fit);
  j["resolution"] = orNull(resolution);
  j["format"] = orNull(format);
  j["ratio"] = orNull(ratio);
  j["inputPath"] = orNull(inputPath);
  j["inputInfo"] = inputInfo ? inputInfo->toJson() : Json(nullptr);
  j["outputPath"] = orNull(outputPath);
  j["deleteOriginalFile"] = orNull(deleteOriginalFile);
  j["start"] = millisOrNull(start);
  j["end"] = millisOrNull(end);
  j["audioTrackNo"] = orNull(audioTrackNo);
  return j;
}
