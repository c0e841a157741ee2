/*
 * Reads, writes and resets the converter's optional settings, using the same keys in both
 * directions.
 */
#include "models/converter_options.h"

using namespace json_read;

ConverterOptions ConverterOptions::fromJson(const Json& map) {
  requireObjectValue(map, "ConverterOptions");
  ConverterOptions o;
  o.deleteOriginalFile = optionalBool(map, "deleteOriginalFile");
  o.formatConvertTo = optionalString(map, "formatConvertTo");
  o.videoCodec = optionalString(map, "videoCodec");
  o.outputPath = optionalString(map, "outputPath");
  o.quality = optionalString(map, "quality");
  o.start = optionalMillis(map, "start");
  o.end = optionalMillis(map, "end");
  // A key that is absent leaves its field unset, which for a single file means the tool-wide value
  // applies.
  return o;
}

Json ConverterOptions::toJson() const {
  Json j = Json::object();
  j["deleteOriginalFile"] = orNull(deleteOriginalFile);
  j["formatConvertTo"] = orNull(formatConvertTo);
  j["videoCodec"] = orNull(videoCodec);
  j["outputPath"] = orNull(outputPath);
  j["quality"] = orNull(quality);
  j["start"] = millisOrNull(start);
  j["end"] = millisOrNull(end);
  return j;
}

// Leaves the trim in place, as it belongs to the file and not to the tool-wide choices.
void ConverterOptions::clearOptions() {
  deleteOriginalFile.reset();
  formatConvertTo.reset();
  videoCodec.reset();
  outputPath.reset();
  quality.reset();
}
