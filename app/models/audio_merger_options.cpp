/*
 * Maps the options of one merged input to JSON and back, with the probed media information nested
 * under a key of its own.
 */
#include "models/audio_merger_options.h"

using namespace json_read;

AudioMergerOptions AudioMergerOptions::fromJson(const Json& map) {
  requireObjectValue(map, "AudioMergerOptions");
  AudioMergerOptions o;
  o.inputPath = optionalString(map, "inputPath");
  // The check comes first because at() throws on a missing key; without the key, inputInfo stays
  // absent and the other options are still read.
  if (optionalValue(map, "inputInfo")) {
    o.inputInfo = nested("inputInfo", [&] { return MediaInformation::fromJson(map.at("inputInfo")); });
  }
  o.format = optionalString(map, "format");
  o.outputPath = optionalString(map, "outputPath");
  o.start = optionalMillis(map, "start");
  o.end = optionalMillis(map, "end");
  o.bitrate = optionalString(map, "bitrate");
  o.sampleRate = optionalString(map, "sampleRate");
  o.deleteOriginalFile = optionalBool(map, "deleteOriginalFile");
  return o;
}

Json AudioMergerOptions::toJson() const {
  Json j = Json::object();
  j["format"] = orNull(format);
  j["outputPath"] = orNull(outputPath);
  j["start"] = millisOrNull(start);
  j["end"] = millisOrNull(end);
  j["bitrate"] = orNull(bitrate);
  j["sampleRate"] = orNull(sampleRate);
  j["deleteOriginalFile"] = orNull(deleteOriginalFile);
  j["inputPath"] = orNull(inputPath);
  // An absent inputInfo still writes its key, as null.
  j["inputInfo"] = inputInfo ? inputInfo->toJson() : Json(nullptr);
  return j;
}
