#pragma once

#include <QString>

#include "utils/json_read.h"

// A background picture of the waveform video with its size in pixels.
struct ImageWithSize {
  QString path;
  double width = 0.0;
  double height = 0.0;

  // All three keys required; the sizes are reals (a whole number is accepted too).
  static ImageWithSize fromJson(const Json& map);
  // {"path", "width", "height"}, the sizes always written as reals.
  Json toJson() const;

  bool operator==(const ImageWithSize&) const = default;
};
