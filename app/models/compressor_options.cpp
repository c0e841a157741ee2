/*
 * Reads, writes and resets the compressor's optional settings, using the same keys in both
 * directions.
 */
#include "models/compressor_options.h"

using namespace json_read;

CompressorOptions CompressorOptions::fromJson(const Json& map) {
  requireObjectValue(map, "CompressorOptions");
  CompressorOptions o;
  o.deleteOriginalFile = optionalBool(map, "deleteOriginalFile");
  o.formatConvertTo = optionalString(map, "formatConvertTo");
  o.crf = optionalString(map, "crf");
  o.outputPath = optionalString(map, "outputPath");
  o.start = optionalMillis(map, "start");
  o.end = optionalMillis(map, "end");
  o.percentage = optionalInt32(map, "percentage");
  return o;
}

Json CompressorOptions::toJson() const {
  Json j = Json::object();
  j["deleteOriginalFile"] = orNull(deleteOriginalFile);
  j["formatConvertTo"] = orNull(formatConvertTo);
  j["crf"] = orNull(crf);
  j["outputPath"] = orNull(outputPath);
  // Whole milliseconds only: a trim's microsecond remainder does not survive a save.
  j["start"] = millisOrNull(start);
  j["end"] = millisOrNull(end);
  j["percentage"] = orNull(percentage);
  return j;
}

// Start and end are deliberately not listed; any other new field belongs here, or it would carry
// over past the reset.
void CompressorOptions::clearOptions() {
  deleteOriginalFile.reset();
  formatConvertTo.reset();
  crf.reset();
  outputPath.reset();
  percentage.reset();
}
