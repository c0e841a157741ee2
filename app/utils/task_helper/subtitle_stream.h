/*
 * Declares the record that carries a subtitle stream between its JSON form and its display rows.
 */
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "utils/json_read.h"
#include "utils/task_helper/labelled_list.h"

// One subtitle stream of an ffprobe report.
struct SubtitleStream {
  std::int64_t index = 0;
  QString codec_name;
  QString codec_long_name;
  QString codec_type;
  std::optional<std::int64_t> start_pts;
  std::optional<std::int64_t> duration_ts;
  // Kept as parsed: equality compares it too, but infoList() shows no row for it.
  Json tags;

  static SubtitleStream fromJson(const Json& map);
  Json toJson() const;

  LabelledList infoList() const;

  bool operator==(const SubtitleStream&) const = default;
};
