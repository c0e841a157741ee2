/*
 * Reads, writes and resets the speed tool's optional settings, with the same keys in both
 * directions.
 */
#include "models/change_speed_options.h"

using namespace json_read;

ChangeSpeedOptions ChangeSpeedOptions::fromJson(const Json& map) {
  requireObjectValue(map, "ChangeSpeedOptions");
  ChangeSpeedOptions o;
  o.speed = optionalString(map, "speed");
  o.outputPath = optionalString(map, "outputPath");
  o.deleteOriginalFile = optionalBool(map, "deleteOriginalFile");
  o.start = optionalMillis(map, "start");
  o.end = optionalMillis(map, "end");
  return o;
}

Json ChangeSpeedOptions::toJson() const {
  Json j = Json::object();
  j["speed"] = orNull(speed);
  j["outputPath"] = orNull(outputPath);
  j["deleteOriginalFile"] = orNull(deleteOriginalFile);
  // Stored in milliseconds, so a finer part of the trim is lost on saving.
  j["start"] = millisOrNull(start);
  j["end"] = millisOrNull(end);
  return j;
}

// The trim is not touched: start and end keep their values through a reset.
void ChangeSpeedOptions::clearOptions() {
  speed.reset();
  outputPath.reset();
  deleteOriginalFile.reset();
}
