/*
 * Moves the waveform settings between a JSON map and a struct of optionals. Reading and writing
 * name the same keys, and an unset field is written as null under its key rather than left out. A
 * new field therefore needs a line in both directions.
 */
#include "models/audio_waveform_options.h"

#include "utils/option_bounds.h"

using namespace json_read;

AudioWaveformOptions AudioWaveformOptions::fromJson(const Json& map) {
  requireObjectValue(map, "AudioWaveformOptions");
  AudioWaveformOptions o;
  constexpr WholeRange side = OptionBounds::kVideoSide;
  o.width = optionalInt32Within(map, "width", side.least, side.most);
  o.height = optionalInt32Within(map, "height", side.least, side.most);
  o.waveFormColors = optionalString(map, "waveFormColors");
  o.waveformMode = optionalString(map, "waveformMode");
  o.waveformType = optionalString(map, "waveformType");
  o.background = optionalString(map, "background");
  o.ratio = optionalString(map, "ratio");
  if (optionalValue(map, "backgroundImage")) {
    // Presence is tested first because map.at needs the key to exist; without a picture the field
    // stays unset.
    o.backgroundImage = nested("backgroundImage", [&] { return ImageWithSize::fromJson(map.at("backgroundImage")); });
  }
  o.deleteOriginalFiles = optionalBool(map, "deleteOriginalFiles");
  o.outputPath = optionalString(map, "outputPath");
  o.useImageSize = optionalBool(map, "useImageSize");
  o.start = optionalMillis(map, "start");
  o.end = optionalMillis(map, "end");
  return o;
}

Json AudioWaveformOptions::toJson() const {
  Json j = Json::object();
  j["width"] = orNull(width);
  j["height"] = orNull(height);
  j["waveFormColors"] = orNull(waveFormColors);
  j["waveformMode"] = orNull(waveformMode);
  j["waveformType"] = orNull(waveformType);
  j["background"] = orNull(background);
  j["ratio"] = orNull(ratio);
  j["backgroundImage"] = backgroundImage ? backgroundImage->toJson() : Json(nullptr);
  j["deleteOriginalFiles"] = orNull(deleteOriginalFiles);
  j["outputPath"] = orNull(outputPath);
  j["useImageSize"] = orNull(useImageSize);
  // The trim is held in microseconds but stored in whole milliseconds, so 1,500,400 µs is read
  // back as 1,500 ms.
  j["start"] = millisOrNull(start);
  j["end"] = millisOrNull(end);
  return j;
}

// A field added to the struct must be reset here too, or its old value outlives the reset.
void AudioWaveformOptions::clearOptions() {
  width.reset();
  height.reset();
  waveFormColors.reset();
  waveformMode.reset();
  waveformType.reset();
  background.reset();
  ratio.reset();
  backgroundImage.reset();
  deleteOriginalFiles.reset();
  outputPath.reset();
  useImageSize.reset();
}
