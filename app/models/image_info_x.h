#pragma once

#include <cstdint>

#include <QString>

#include "utils/json_read.h"
#include "utils/task_helper/labelled_list.h"

// Size, pixel dimensions and extension of an image: the input and output facts of an image task.
struct ImageInfoX {
  std::int64_t size = 0;  // bytes
  int width = 0;
  int height = 0;
  QString extensionName;  // without the dot
  // The frames or pages of an input that holds several (an animation, a multi-page file), so
  // that a row can say when its output kept only the first.
  int frames = 1;

  // All four keys required; "frames" is written only for several and read when present.
  static ImageInfoX fromJson(const Json& map);
  Json toJson() const;

  // The image information panel's rows: "size", "resolution", "extensionName".
  LabelledList info() const;

  bool operator==(const ImageInfoX&) const = default;
};
