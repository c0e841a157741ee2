/*
 * Converts the container section of a probe between JSON and the struct; both directions must name
 * the same nine keys, or a field is lost when a stored report is read back.
 */
#include "utils/task_helper/file_format_info.h"

using namespace json_read;

FileFormatInfo FileFormatInfo::fromJson(const Json& map) {
  requireObjectValue(map, "format");
  FileFormatInfo f;
  f.filename = requireString(map, "filename");
  f.format_name = requireString(map, "format_name");
  f.format_long_name = requireString(map, "format_long_name");
  f.start_time = optionalString(map, "start_time");
  f.duration = optionalString(map, "duration");
  // Required, unlike the duration and bit rate, and kept as text.
  f.size = requireString(map, "size");
  f.bit_rate = optionalString(map, "bit_rate");
  f.probe_score = optionalInt(map, "probe_score");
  if (const Json* tags = optionalValue(map, "tags")) f.tags = *tags;
  return f;
}

Json FileFormatInfo::toJson() const {
  Json j = Json::object();
  j["filename"] = text(filename);
  j["format_name"] = text(format_name);
  j["format_long_name"] = text(format_long_name);
  // The key is written even when the value is absent, so the object keeps the same set of keys.
  j["start_time"] = orNull(start_time);
  j["duration"] = orNull(duration);
  j["size"] = text(size);
  j["bit_rate"] = orNull(bit_rate);
  j["probe_score"] = orNull(probe_score);
  j["tags"] = tags;
  return j;
}
