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
//
// DVD and camcorder files store pixels that are not square (720 x 480 with a sample aspect
// ratio of 32:27 shows 16:9): the shown picture stretches one side by that ratio, as the player
// reports it (the wider side widened, never one narrowed: 8:9 shows 720 x 540).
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
  // The colour tags ffprobe reads ("bt2020", "smpte2084", "arib-std-b67", ...); absent when the
  // file names none. Written back only when set.
  std::optional<QString> color_transfer;
  std::optional<QString> color_primaries;
  std::optional<QString> color_space;
  // What a short idet pass found when ffprobe named no interlaced field order: "tt" or "bb" for
  // fields found woven into the frames, absent otherwise (see FieldReading). Written back only
  // when set.
  std::optional<QString> field_reading;
  std::optional<std::int64_t> start_pts;
  Json tags;
  // The stream is a still picture attached to the file (a cover), not a moving picture: its
  // disposition's "attached_pic". Written back as that disposition only when set.
  bool attachedPicture = false;
  std::optional<QString> r_frame_rate;
  std::optional<QString> avg_frame_rate;
  // Degrees of the display matrix ("side_data_list"), else of the older "rotate" tag; written
  // back as a display matrix entry of "side_data_list".
  std::optional<std::int64_t> rotation;

  static VideoStream fromJson(const Json& map);
  Json toJson() const;

  // Whether the picture is shown a quarter turn from how it is stored.
  bool isQuarterTurned() const;
  // Whether each stored pixel shows square: no sample aspect ratio, an unknown one ("0:1") or 1:1.
  bool hasSquarePixels() const;
  // Whether the frames hold two interlaced fields: an interlaced field order ("tt", "bb", "tb",
  // "bt"), DV (whose cameras always write fields), or fields found by the idet reading.
  bool isInterlaced() const;
  // For an interlaced stream, whether its top field comes first: by the field order, else by the
  // reading; DV is bottom field first.
  bool isTopFieldFirst() const;
  // Whether the picture is coded for high dynamic range: the PQ ("smpte2084") or HLG
  // ("arib-std-b67") transfer.
  bool isHighDynamicRange() const;
  // The upright picture as shown: stretched by the sample aspect ratio, then width and height
  // swapped for a quarter turn.
  QSize displaySize() const;
  // A size of this picture as something else reports it (a player scales it by its pixel
  // aspect, and one whose output does the turn reports it unturned): turned upright when it
  // lies as the stored pixels do. An upright or square size stays.
  QSizeF turnedUpright(QSizeF reported) const;
  // "1920 x 1080", of the upright picture as shown.
  QString resolution() const;
  // The upright picture's stored pixels, unstretched: what ImageMagick reads of a picture (it
  // takes no pixel aspect from a picture's density).
  QSizeF resolutionSize() const;
  LabelledList infoList() const;

  bool operator==(const VideoStream&) const = default;

 private:
  // The stored pixels stretched by the sample aspect ratio, before any turn.
  QSize shownUnturned() const;
};
