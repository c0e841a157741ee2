/*
 * Converts one chapter between JSON and the struct, using the same four keys both ways.
 */
#include "utils/task_helper/chapter_info.h"

#include <limits>

using namespace json_read;

ChapterInfo ChapterInfo::fromJson(const Json& map) {
  requireObjectValue(map, "chapter");
  ChapterInfo c;
  c.id = requireInt(map, "id");
  // Must be read before the end, whose lower limit it is: after a start of 500, 499 is refused.
  c.start = requireInt(map, "start");
  // A chapter ending before it starts is damage, not a chapter.
  c.end = requireIntWithin(map, "end", c.start, std::numeric_limits<std::int64_t>::max());
  if (const Json* tags = optionalValue(map, "tags")) c.tags = *tags;
  return c;
}

Json ChapterInfo::toJson() const {
  Json j = Json::object();
  j["id"] = id;
  j["start"] = start;
  j["end"] = end;
  j["tags"] = tags;
  return j;
}
