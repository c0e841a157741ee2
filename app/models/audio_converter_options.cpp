/*
 * Turns the audio converter options into JSON and back, and clears them for a reset. Reading and
 * writing share their key names, the spelling "biterate" included, so a key changed on one side
 * only would no longer be read back.
 */
#include "models/audio_converter_options.h"

using namespace json_read;

AudioConverterOptions AudioConverterOptions::fromJson(const Json& map) {
  requireObjectValue(map, "AudioConverterOptions");
  AudioConverterOptions o;
  o.formatConvertTo = optionalString(map, "formatConvertTo");
  o.outputPath = optionalString(map, "outputPath");
  o.biterate = optionalString(map, "biterate");
  o.sampleRate = optionalString(map, "sampleRate");
  o.start = optionalMillis(map, "start");
  o.end = optionalMillis(map, "end");
  o.deleteOriginalFile = optionalBool(map, "deleteOriginalFile");
  return o;
}

Json AudioConverterOptions::toJson() const {
  Json j = Json::object();
  j["formatConvertTo"] = orNull(formatConvertTo);
  j["outputPath"] = orNull(outputPath);
  j["biterate"] = orNull(biterate);
  j["sampleRate"] = orNull(sampleRate);
  j["start"] = millisOrNull(start);
  j["end"] = millisOrNull(end);
  j["deleteOriginalFile"] = orNull(deleteOriginalFile);
  return j;
}

// A new option has to be reset here as well, or its old value outlives the reset.
void AudioConverterOptions::clearOptions() {
  formatConvertTo.reset();
  outputPath.reset();
  biterate.reset();
  sampleRate.reset();
  deleteOriginalFile.reset();
}
