#include "utils/task_helper/video_stream.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "utils/helpers.h"

using namespace json_read;

namespace {

// A turn beyond a whole one is no picture turn but damage.
std::optional<std::int64_t> turnDegrees(double degrees) {
  if (!std::isfinite(degrees) || std::fabs(degrees) > 360) return std::nullopt;
  return static_cast<std::int64_t>(std::llround(degrees));
}

// The display matrix's turn; an entry of another shape is left out, as the report's unread keys are.
std::optional<std::int64_t> displayMatrixRotation(const Json& map) {
  const Json* list = optionalValue(map, "side_data_list");
  if (!list || !list->is_array()) return std::nullopt;
  for (const Json& entry : *list) {
    if (!entry.is_object()) continue;
    const auto found = entry.find("rotation");
    if (found != entry.end() && found->is_number()) return turnDegrees(found->get<double>());
  }
  return std::nullopt;
}

// ffprobe before 5.0 also reported the turn as the text tag "rotate".
std::optional<std::int64_t> rotateTag(const Json& tags) {
  if (!tags.is_object()) return std::nullopt;
  const auto found = tags.find("rotate");
  if (found == tags.end() || !found->is_string()) return std::nullopt;
  bool ok = false;
  const double degrees = QString::fromStdString(found->get<std::string>()).toDouble(&ok);
  return ok ? turnDegrees(degrees) : std::nullopt;
}

}  // namespace

VideoStream VideoStream::fromJson(const Json& map) {
  requireObjectValue(map, "stream");
  VideoStream s;
  s.index = requireInt(map, "index");
  s.codec_name = requireString(map, "codec_name");
  s.codec_long_name = requireString(map, "codec_long_name");
  s.codec_type = requireString(map, "codec_type");
  s.width = requireIntWithin(map, "width", 0, std::numeric_limits<int>::max());
  s.height = requireIntWithin(map, "height", 0, std::numeric_limits<int>::max());
  s.sample_aspect_ratio = optionalString(map, "sample_aspect_ratio");
  s.display_aspect_ratio = optionalString(map, "display_aspect_ratio");
  s.pix_fmt = optionalString(map, "pix_fmt");
  s.field_order = optionalString(map, "field_order");
  s.start_pts = optionalTicks(map, "start_pts");
  if (const Json* tags = optionalValue(map, "tags")) s.tags = *tags;
  s.r_frame_rate = optionalString(map, "r_frame_rate");
  s.avg_frame_rate = optionalString(map, "avg_frame_rate");
  s.rotation = displayMatrixRotation(map);
  if (!s.rotation) s.rotation = rotateTag(s.tags);
  return s;
}

Json VideoStream::toJson() const {
  Json j = Json::object();
  j["index"] = index;
  j["codec_name"] = text(codec_name);
  j["codec_long_name"] = text(codec_long_name);
  j["codec_type"] = text(codec_type);
  j["width"] = width;
  j["height"] = height;
  j["sample_aspect_ratio"] = orNull(sample_aspect_ratio);
  j["display_aspect_ratio"] = orNull(display_aspect_ratio);
  j["pix_fmt"] = orNull(pix_fmt);
  j["field_order"] = orNull(field_order);
  j["start_pts"] = orNull(start_pts);
  j["tags"] = tags;
  j["r_frame_rate"] = orNull(r_frame_rate);
  j["avg_frame_rate"] = orNull(avg_frame_rate);
  if (rotation) {
    j["side_data_list"] = Json::array({Json{{"side_data_type", "Display Matrix"}, {"rotation", *rotation}}});
  } else {
    j["side_data_list"] = nullptr;
  }
  return j;
}

bool VideoStream::isQuarterTurned() const { return rotation && std::llabs(*rotation % 180) == 90; }

QSize VideoStream::displaySize() const {
  const QSize stored(static_cast<int>(width), static_cast<int>(height));
  return isQuarterTurned() ? stored.transposed() : stored;
}

QString VideoStream::resolution() const {
  const QSize shown = displaySize();
  return QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height());
}

QSizeF VideoStream::resolutionSize() const { return QSizeF(displaySize()); }

LabelledList VideoStream::infoList() const {
  LabelledList rows;
  rows.emplace_back(QStringLiteral("index"), QVariant::fromValue<qint64>(index));
  rows.emplace_back(QStringLiteral("codec name"), codec_name);
  rows.emplace_back(QStringLiteral("codec long name"), codec_long_name);
  rows.emplace_back(QStringLiteral("codec type"), codec_type);
  rows.emplace_back(QStringLiteral("resolution"), resolution());
  if (sample_aspect_ratio) rows.emplace_back(QStringLiteral("sample aspect ratio"), *sample_aspect_ratio);
  if (display_aspect_ratio) rows.emplace_back(QStringLiteral("display aspect ratio"), *display_aspect_ratio);
  if (pix_fmt) rows.emplace_back(QStringLiteral("pixel format"), *pix_fmt);
  if (field_order) rows.emplace_back(QStringLiteral("field order"), *field_order);
  if (start_pts) {
    rows.emplace_back(QStringLiteral("start pts"), DurationExtension::fmt(std::chrono::milliseconds(*start_pts)));
  }
  if (r_frame_rate) rows.emplace_back(QStringLiteral("frame rate"), *r_frame_rate);
  if (avg_frame_rate) rows.emplace_back(QStringLiteral("avg frame rate"), *avg_frame_rate);
  return rows;
}
