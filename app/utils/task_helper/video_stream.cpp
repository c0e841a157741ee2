/*
 * Turns one stream object of an ffprobe report into a VideoStream, writes it back as JSON, and
 * derives from it how the picture is to be shown. Reading settles the turn once, from the display
 * matrix or else the old text tag, and the size methods then share that one value. Sizes are built
 * in two steps: the sample aspect ratio stretches the stored sides, then a quarter turn swaps
 * them. The questions about fields, pixel shape and dynamic range read the stored text fields and
 * change nothing.
 */
#include "utils/task_helper/video_stream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include <QStringList>

#include "utils/helpers.h"

using namespace json_read;

namespace {

// A turn beyond a whole one is no picture turn but damage.
std::optional<std::int64_t> turnDegrees(double degrees) {
  // The finite test is needed by itself: NaN compares false with 360 and would reach llround,
  // whose result for it is unspecified. 360 passes, 360.5 does not, and -90.4 becomes -90.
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
    // The first entry with a numeric rotation decides, even when turnDegrees refuses its value;
    // later entries are not looked at.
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

// The sample aspect ratio "num:den" as its two whole parts; null when it is absent or no ratio
// above 0 (ffprobe writes "0:1" for an unknown one).
std::optional<std::pair<std::int64_t, std::int64_t>> aspectParts(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QStringList parts = text->split(QLatin1Char(':'));
  if (parts.size() != 2) return std::nullopt;
  bool numOk = false;
  bool denOk = false;
  const std::int64_t num = parts[0].toLongLong(&numOk);
  const std::int64_t den = parts[1].toLongLong(&denOk);
  // Both parts must be above 0 because shownUnturned divides by either one. "16:15" gives 16 and
  // 15.
  if (!numOk || !denOk || num <= 0 || den <= 0) return std::nullopt;
  return std::make_pair(num, den);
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
  s.color_transfer = optionalString(map, "color_transfer");
  s.color_primaries = optionalString(map, "color_primaries");
  s.color_space = optionalString(map, "color_space");
  s.field_reading = optionalString(map, "field_reading");
  s.start_pts = optionalTicks(map, "start_pts");
  // Kept as read, whatever its JSON type; rotateTag checks for an object itself.
  if (const Json* tags = optionalValue(map, "tags")) s.tags = *tags;
  if (const Json* disposition = optionalValue(map, "disposition"); disposition && disposition->is_object()) {
    s.attachedPicture = optionalInt(*disposition, "attached_pic").value_or(0) != 0;
  }
  s.r_frame_rate = optionalString(map, "r_frame_rate");
  s.avg_frame_rate = optionalString(map, "avg_frame_rate");
  s.rotation = displayMatrixRotation(map);
  // Must come after the tags are filled. The tag also steps in when the matrix held a turn that
  // was refused.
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
  // Only when known: records stored before these were read keep their shape.
  if (color_transfer) j["color_transfer"] = text(*color_transfer);
  if (color_primaries) j["color_primaries"] = text(*color_primaries);
  if (color_space) j["color_space"] = text(*color_space);
  if (field_reading) j["field_reading"] = text(*field_reading);
  j["tags"] = tags;
  // Only this one flag of the disposition is kept, and any value but 0 that was read is written as
  // 1.
  if (attachedPicture) j["disposition"] = Json{{"attached_pic", 1}};
  j["r_frame_rate"] = orNull(r_frame_rate);
  j["avg_frame_rate"] = orNull(avg_frame_rate);
  if (rotation) {
    // A turn that came from the "rotate" tag is written as a matrix too. The tag stays in the
    // tags, but fromJson asks the matrix first, so the same turn is read back.
    j["side_data_list"] = Json::array({Json{{"side_data_type", "Display Matrix"}, {"rotation", *rotation}}});
  } else {
    // Null is no array, so displayMatrixRotation reads it back as no turn.
    j["side_data_list"] = nullptr;
  }
  return j;
}

// The remainder keeps the sign, hence llabs: -90 leaves -90 and 270 leaves 90, both quarter turns,
// while 180 leaves 0.
bool VideoStream::isQuarterTurned() const { return rotation && std::llabs(*rotation % 180) == 90; }

bool VideoStream::hasSquarePixels() const {
  const auto parts = aspectParts(sample_aspect_ratio);
  // An absent or unusable ratio counts as square.
  return !parts || parts->first == parts->second;
}

bool VideoStream::isInterlaced() const {
  static const QStringList fieldOrders{QStringLiteral("tt"), QStringLiteral("bb"), QStringLiteral("tb"),
                                       QStringLiteral("bt")};
  if (field_order && fieldOrders.contains(*field_order)) return true;
  // DV cameras write fields, and ffprobe names no order for them.
  const bool labelledProgressive = field_order && *field_order == QLatin1String("progressive");
  // A field_reading of any value counts as interlaced, even beside a field_order of "progressive".
  return (codec_name == QLatin1String("dvvideo") && !labelledProgressive) || field_reading.has_value();
}

// The sources are asked in a fixed order: a field_order naming fields, then DV, which is bottom
// field first whatever field_reading says, then field_reading. With none of them the answer is
// true, also for a progressive stream, so it means something only where isInterlaced holds.
bool VideoStream::isTopFieldFirst() const {
  if (field_order && (*field_order == QLatin1String("tt") || *field_order == QLatin1String("tb"))) return true;
  if (field_order && (*field_order == QLatin1String("bb") || *field_order == QLatin1String("bt"))) return false;
  if (codec_name == QLatin1String("dvvideo")) return false;
  return field_reading.value_or(QStringLiteral("tt")) == QLatin1String("tt");
}

bool VideoStream::isHighDynamicRange() const {
  // The transfer names of PQ and HLG; the primaries and colour space have no say.
  return color_transfer &&
         (*color_transfer == QLatin1String("smpte2084") || *color_transfer == QLatin1String("arib-std-b67"));
}

QSize VideoStream::shownUnturned() const {
  std::int64_t w = width;
  std::int64_t h = height;
  // The player's rule: the side the ratio lengthens grows, cut to whole pixels.
  if (const auto parts = aspectParts(sample_aspect_ratio)) {
    const auto [num, den] = *parts;
    // Multiplied before dividing, since 16 / 15 alone would be cut to 1. 720x576 at 16:15 gives
    // 768x576; 720x480 at 8:9 gives 720x540.
    if (num > den) w = w * num / den;
    if (den > num) h = h * den / num;
  }
  const auto side = [](std::int64_t value) {
    // A stretched side can pass int's range, so it is capped there instead of wrapping.
    return static_cast<int>(std::min<std::int64_t>(value, std::numeric_limits<int>::max()));
  };
  return {side(w), side(h)};
}

QSize VideoStream::displaySize() const {
  const QSize shown = shownUnturned();
  return isQuarterTurned() ? shown.transposed() : shown;
}

// Swaps the sides of a reported size only when the turn has not been applied to it yet, judged by
// its shape. For 1920x1080 stored with a turn of 90, a reported 1920x1080 becomes 1080x1920, while
// 1080x1920 is left alone.
QSizeF VideoStream::turnedUpright(QSizeF reported) const {
  const QSize shown = shownUnturned();
  const bool storedWide = shown.width() > shown.height();
  const bool reportedWide = reported.width() > reported.height();
  // Equal sides tell nothing about the turn and count as not wide, so a square picture would
  // otherwise match a tall report and swap it.
  const bool square = shown.width() == shown.height() || reported.width() == reported.height();
  return isQuarterTurned() && !square && storedWide == reportedWide ? reported.transposed() : reported;
}

QString VideoStream::resolution() const {
  const QSize shown = displaySize();
  return QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height());
}

QSizeF VideoStream::resolutionSize() const {
  const QSizeF stored(static_cast<double>(width), static_cast<double>(height));
  // Unlike resolution(), this leaves the sample aspect ratio out: 720x576 at 16:15 with a turn of
  // 90 gives 576x720 here and "576 x 768" there.
  return isQuarterTurned() ? stored.transposed() : stored;
}

LabelledList VideoStream::infoList() const {
  LabelledList rows;
  rows.emplace_back(QStringLiteral("index"), QVariant::fromValue<qint64>(index));
  rows.emplace_back(QStringLiteral("codec name"), codec_name);
  rows.emplace_back(QStringLiteral("codec long name"), codec_long_name);
  rows.emplace_back(QStringLiteral("codec type"), codec_type);
  // The stored width and height get no rows of their own; this one already includes the pixel
  // ratio and the turn.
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
