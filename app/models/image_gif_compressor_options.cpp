/*
 * Writes the GIF compressor options as a JSON object with four keys, present even for absent
 * options, and empties the options on reset.
 */
#include "models/image_gif_compressor_options.h"

using namespace json_read;

Json ImageGifCompressorOptions::toJson() const {
  Json j = Json::object();
  j["outputPath"] = orNull(outputPath);
  j["quality"] = orNull(quality);
  j["preserveMetadata"] = orNull(preserveMetadata);
  j["deleteOriginalFile"] = orNull(deleteOriginalFile);
  return j;
}

void ImageGifCompressorOptions::clearOptions() {
  outputPath.reset();
  quality.reset();
  deleteOriginalFile.reset();
  preserveMetadata.reset();
}
