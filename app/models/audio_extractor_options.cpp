/*
 * Reads the audio extractor options from JSON, writes them back under the same keys and resets
 * them, with the track number as the one field that has a default instead of an absent state.
 */
#include "models/audio_extractor_options.h"

using namespace json_read;

AudioExtractorOptions AudioExtractorOptions::fromJson(const Json& map) {
  requireObjectValue(map, "AudioExtractorOptions");
  AudioExtractorOptions o;
  o.format = optionalString(map, "format");
  o.outputPath = optionalString(map, "outputPath");
  o.deleteOriginalFile = optionalBool(map, "deleteOriginalFile");
  // A map without "trackNo" gives track 0, and toJson then writes 0, not null.
  o.trackNo = optionalInt32(map, "trackNo").value_or(0);
  o.start = optionalMillis(map, "start");
  o.end = optionalMillis(map, "end");
  return o;
}

Json AudioExtractorOptions::toJson() const {
  Json j = Json::object();
  j["format"] = orNull(format);
  j["outputPath"] = orNull(outputPath);
  j["deleteOriginalFile"] = orNull(deleteOriginalFile);
  j["trackNo"] = trackNo;
  j["start"] = millisOrNull(start);
  j["end"] = millisOrNull(end);
  return j;
}

void AudioExtractorOptions::clearOptions() {
  format.reset();
  outputPath.reset();
  deleteOriginalFile.reset();
  trackNo = 0;
}
