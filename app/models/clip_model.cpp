/*
 * Builds clips, reads them from JSON with checks and writes them back. Reading validates the times
 * first, then the picture sizes, and only then constructs the clip, so a refused map never yields
 * a half-filled one. The two refusals that concern a single clip carry fixed problem texts, by
 * which refusesClipAlone later tells them from other read errors.
 */
#include "models/clip_model.h"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "utils/helpers.h"

using namespace json_read;

namespace {

Json sizeJson(QSizeF s) {
  Json j = Json::object();
  j["width"] = s.width();
  j["height"] = s.height();
  return j;
}

// A side or an offset no picture has: a filter graph would take it as a whole number out of range.
double requirePictureSide(double value, std::string_view key) {
  // The absolute value is compared because crop offsets may be negative. A side of exactly 1048576
  // still passes.
  if (std::abs(value) > ClipModel::kLargestSide) throw JsonReadError(std::string(key), ClipModel::kPastAnyPicture);
  return value;
}

QSizeF readSize(const Json& map) {
  requireObjectValue(map, "size");
  return QSizeF(requirePictureSide(requireNonNegativeReal(map, "width", WholeNumbers::accepted), "width"),
                requirePictureSide(requireNonNegativeReal(map, "height", WholeNumbers::accepted), "height"));
}

}  // namespace

// The parameters share their names with the members, so each initializer moves or copies the
// parameter into the member of that name.
ClipModel::ClipModel(std::chrono::microseconds begin, std::chrono::microseconds end, QString name, QSizeF size,
                     std::chrono::microseconds totalDurationOfFile, QString videoFilePath,
                     std::optional<QSizeF> cropSize, std::optional<QPointF> cropOffset, int audioTrackIndex)
    : begin(begin), end(end), id(createUuidV4()), name(std::move(name)), videoFilePath(std::move(videoFilePath)),
      totalDurationOfFile(totalDurationOfFile), size(size), cropSize(cropSize), cropOffset(cropOffset),
      audioTrackIndex(audioTrackIndex) {}

ClipModel ClipModel::fromJson(const Json& map) {
  requireObjectValue(map, "ClipModel");
  const auto begin = requireMillis(map, "begin");
  const auto end = requireMillis(map, "end");
  // Equal times pass, so a clip of length zero can be read.
  if (end < begin) throw JsonReadError("end", kEndsBeforeBegin);
  const QString id = requireString(map, "id");
  const QString name = requireString(map, "name");
  const QString videoFilePath = requireString(map, "videoFilePath");
  const auto total = requireMillis(map, "totalDurationOfFile");
  const Json& sizeMap = requireObject(map, "size");
  const QSizeF size = nested("size", [&] { return readSize(sizeMap); });
  std::optional<QSizeF> cropSize;
  if (const Json* crop = optionalValue(map, "cropSize")) {
    cropSize = nested("cropSize", [&] { return readSize(*crop); });
  }
  std::optional<QPointF> cropOffset;
  if (const Json* offset = optionalValue(map, "cropOffset")) {
    cropOffset = nested("cropOffset", [&] {
      requireObjectValue(*offset, "cropOffset");
      return QPointF(requirePictureSide(requireReal(*offset, "dx", WholeNumbers::accepted), "dx"),
                     requirePictureSide(requireReal(*offset, "dy", WholeNumbers::accepted), "dy"));
    });
  }
  const int audioTrackIndex = requireInt32(map, "audioTrackIndex");

  // The constructor always draws a fresh id, so the stored one has to be put back afterwards;
  // without that, a clip would change identity at each load.
  ClipModel clip(begin, end, name, size, total, videoFilePath, cropSize, cropOffset, audioTrackIndex);
  clip.id = id;
  return clip;
}

// `where` must be the path under which the caller nested the read. The added dot keeps similar
// paths apart: with `where` "a1", the path "a1.size.width" matches and "a10.size.width" does not.
bool ClipModel::refusesClipAlone(const JsonReadError& error, const std::string& where) {
  if (error.problem() == kEndsBeforeBegin) return error.path() == where + ".end";
  return error.problem() == kPastAnyPicture && error.path().starts_with(where + ".");
}

Json ClipModel::toJson() const {
  Json j = Json::object();
  // Times go out in milliseconds, the unit fromJson expects, so any microsecond remainder is
  // dropped.
  j["begin"] = millis(begin);
  j["end"] = millis(end);
  j["id"] = text(id);
  j["name"] = text(name);
  j["videoFilePath"] = text(videoFilePath);
  j["totalDurationOfFile"] = millis(totalDurationOfFile);
  j["size"] = sizeJson(size);
  j["cropSize"] = cropSize ? sizeJson(*cropSize) : Json(nullptr);
  if (cropOffset) {
    Json offset = Json::object();
    offset["dx"] = cropOffset->x();
    offset["dy"] = cropOffset->y();
    j["cropOffset"] = std::move(offset);
  } else {
    j["cropOffset"] = nullptr;
  }
  j["audioTrackIndex"] = audioTrackIndex;
  return j;
}
