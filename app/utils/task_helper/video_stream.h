#pragma once

#include <cstdint>
#include <optional>

#include <QSize>
#include <QSizeF>
#include <QString>

#include "utils/json_read.h"
#include "utils/task_helper/labelled_list.h"

// One video stream of an ffprobe report (an attached cover picture counts as one too).
//
// Phones store a portrait video as landscape pixels with a rotation flag (a display matrix);
// ffmpeg and the players turn the picture upright when they decode it. `width` and `height` are
// the stored pixels; every size shown or fitted is `displaySize`, the upright picture's.
struct VideoStream {
  std::int64_t index = 0;
  QString codec_name;
  QString codec_long_name;
  QString codec_type;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::optional<QString> sample_aspect_ratio;
  std::optional<QString> display_aspect_ratio;
  std::optional<QString> pix_fmt;
  std::optional<QString> field_order;
  std::optional<std::int64_t> start_pts;
  Json tags;
  std::optional<QString> r_frame_rate;
  std::optional<QString> avg_frame_rate;
  // Degrees of the display matrix ("side_data_list"), else of the older "rotate" tag; written
  // back as a display matrix entry of "side_data_list".
  std::optional<std::int64_t> rotation;

  static VideoStream fromJson(const Json& map);
  Json toJson() const;

  // Whether the picture is shown a quarter turn from how it is stored.
  bool isQuarterTurned() const;
  // The upright picture: width and height swapped for a quarter turn.
  QSize displaySize() const;
  // "1920 x 1080", of the upright picture.
  QString resolution() const;
  QSizeF resolutionSize() const;
  LabelledList infoList() const;

  bool operator==(const VideoStream&) const = default;
};
