#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <QPointF>
#include <QSizeF>
#include <QString>

#include "utils/json_read.h"

// One clip of a video editor project: the used part (begin to end) of a source file, with an
// optional crop and the source's audio track.
class ClipModel {
 public:
  // Draws a new UUID version 4 as the clip's id.
  ClipModel(std::chrono::microseconds begin, std::chrono::microseconds end, QString name, QSizeF size,
            std::chrono::microseconds totalDurationOfFile, QString videoFilePath,
            std::optional<QSizeF> cropSize = std::nullopt, std::optional<QPointF> cropOffset = std::nullopt,
            int audioTrackIndex = 0);

  // All keys required but "cropSize" and "cropOffset"; durations whole milliseconds, sizes reals
  // (a whole number is accepted). The stored "id" replaces the drawn one. A clip that ends before
  // it begins is refused (JsonReadError on "end" with kEndsBeforeBegin as its problem): no player
  // or ffmpeg can read it. So is a clip whose size, crop or crop offset is past any picture's
  // (more than kLargestSide pixels a side: JsonReadError with kPastAnyPicture as its problem),
  // which no filter graph can take.
  static ClipModel fromJson(const Json& map);
  static constexpr const char* kEndsBeforeBegin = "before \"begin\"";
  static constexpr const char* kPastAnyPicture = "past any picture's size";
  static constexpr double kLargestSide = 1 << 20;
  // Whether `error`, met reading the clip at `where`, refuses the clip alone (its times or its
  // size), not the document that holds it.
  static bool refusesClipAlone(const json_read::JsonReadError& error, const std::string& where);
  Json toJson() const;

  std::chrono::microseconds begin;
  std::chrono::microseconds end;
  QString id;
  QString name;
  QString videoFilePath;
  std::chrono::microseconds totalDurationOfFile;
  QSizeF size;
  std::optional<QSizeF> cropSize;
  std::optional<QPointF> cropOffset;
  int audioTrackIndex = 0;

  bool operator==(const ClipModel&) const = default;
};
