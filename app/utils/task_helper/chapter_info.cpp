#include "utils/task_helper/chapter_info.h"

using namespace json_read;

ChapterInfo ChapterInfo::fromJson(const Json& map) {
  requireObjectValue(map, "chapter");
  ChapterInfo c;
  c.id = requireInt(map, "id");
  c.start = requireInt(map, "start");
  c.end = requireInt(map, "end");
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
