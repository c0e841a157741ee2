/*
 * Turns one stream object of the report into a typed record, and that record back into JSON or
 * into labelled rows for display. fromJson() insists on the index and the three codec texts, while
 * the two tick values and the tags may be missing. What is missing stays visible in the JSON form
 * but not in the rows.
 */
#include "utils/task_helper/subtitle_stream.h"

#include <chrono>

#include "utils/helpers.h"

using namespace json_read;

SubtitleStream SubtitleStream::fromJson(const Json& map) {
  requireObjectValue(map, "stream");
  SubtitleStream s;
  s.index = requireInt(map, "index");
  s.codec_name = requireString(map, "codec_name");
  s.codec_long_name = requireString(map, "codec_long_name");
  s.codec_type = requireString(map, "codec_type");
  s.start_pts = optionalTicks(map, "start_pts");
  s.duration_ts = optionalTicks(map, "duration_ts");
  // Without this key, tags keeps its default Json value, and toJson() writes that value back.
  if (const Json* tags = optionalValue(map, "tags")) s.tags = *tags;
  return s;
}

Json SubtitleStream::toJson() const {
  Json j = Json::object();
  j["index"] = index;
  j["codec_name"] = text(codec_name);
  j["codec_long_name"] = text(codec_long_name);
  j["codec_type"] = text(codec_type);
  j["start_pts"] = orNull(start_pts);
  j["duration_ts"] = orNull(duration_ts);
  j["tags"] = tags;
  return j;
}

LabelledList SubtitleStream::infoList() const {
  LabelledList rows;
  rows.emplace_back(QStringLiteral("index"), QVariant::fromValue<qint64>(index));
  rows.emplace_back(QStringLiteral("codec name"), codec_name);
  rows.emplace_back(QStringLiteral("codec long name"), codec_long_name);
  rows.emplace_back(QStringLiteral("codec type"), codec_type);
  // An absent value gives no row, so the list has four to six rows and callers cannot rely on
  // positions after the fourth.
  if (start_pts) {
    rows.emplace_back(QStringLiteral("start pts"), DurationExtension::fmt(std::chrono::milliseconds(*start_pts)));
  }
  if (duration_ts) {
    rows.emplace_back(QStringLiteral("duration ts"),
                      DurationExtension::fmt(std::chrono::milliseconds(*duration_ts)));
  }
  return rows;
}
