#pragma once

#include <cstdint>

#include "utils/json_read.h"

// One chapter of an ffprobe report; its end is never before its start.
struct ChapterInfo {
  std::int64_t id = 0;
  std::int64_t start = 0;
  std::int64_t end = 0;
  Json tags;

  static ChapterInfo fromJson(const Json& map);
  Json toJson() const;

  bool operator==(const ChapterInfo&) const = default;
};
