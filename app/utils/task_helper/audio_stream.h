#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "utils/json_read.h"
#include "utils/task_helper/labelled_list.h"

// One audio stream of an ffprobe report.
struct AudioStream {
  std::int64_t index = 0;
  QString codec_name;
  QString codec_long_name;
  std::optional<QString> codec_type;
  std::optional<QString> sample_fmt;
  QString sample_rate = QStringLiteral("0");  // "0" when the report has none or a negative one
  std::optional<std::int64_t> channels;
  std::optional<QString> channel_layout;
  std::optional<std::int64_t> start_pts;
  std::optional<std::int64_t> duration_ts;
  std::optional<QString> bit_rate;
  Json tags;
  // "1/44100": the unit of start_pts and duration_ts; absent from rows stored before it was kept.
  std::optional<QString> time_base;

  static AudioStream fromJson(const Json& map);
  Json toJson() const;

  // "44.1 kHz" for 44100, "48 kHz" for 48000 (as the sample-rate menus name them)
  QString sampleRateString() const;
  // "128 kbps"; an absent bit rate counts as 0
  QString bitRateString() const;
  // A count of time-base ticks as a time ("00:05"); the bare count when the time base is unknown.
  QString ticksText(std::int64_t ticks) const;
  LabelledList infoList() const;

  bool operator==(const AudioStream&) const = default;
};
