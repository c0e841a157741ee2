#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "utils/json_read.h"

// The container section ("format") of an ffprobe report. Numbers that ffprobe writes as text stay
// text here; the getters of MediaInformation parse them.
struct FileFormatInfo {
  QString filename;
  QString format_name;
  QString format_long_name;
  std::optional<QString> start_time;
  std::optional<QString> duration;
  QString size;
  std::optional<QString> bit_rate;
  std::optional<std::int64_t> probe_score;
  Json tags;  // as read; null when the report has none

  static FileFormatInfo fromJson(const Json& map);
  Json toJson() const;

  bool operator==(const FileFormatInfo&) const = default;
};
