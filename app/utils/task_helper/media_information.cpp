/*
 * Turns ffprobe's JSON report into typed stream, chapter and format data, and answers questions
 * about it. `fromJson` sorts the streams into one map per kind, and `toJson` writes them back from
 * those maps. The format's numbers stay as the texts ffprobe printed and are parsed anew on each
 * query, so a changed text shows in the next answer. Unreadable texts yield zero or nothing
 * instead of an error. Queries about sound or picture look only at the first stream of that kind.
 */
#include "utils/task_helper/media_information.h"

#include <cmath>
#include <string>

#include "utils/helpers.h"

using namespace json_read;

namespace {

// A decimal text of seconds scaled to 10^-digits units, halves away from zero; null when unreadable.
std::optional<std::int64_t> scaledSeconds(const QString& value, int digits) {
  // The decimal text is rounded directly where possible, which avoids binary floating-point error;
  // the conversion through `double` is the fallback.
  if (const auto exact = roundDecimalText(value, digits)) return exact;
  bool ok = false;
  const double seconds = value.trimmed().toDouble(&ok);
  const double scaled = seconds * std::pow(10.0, digits);
  if (!ok || !std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) return std::nullopt;
  return std::llround(scaled);
}

// The whole text must be an integer that fits 64 bits: "N/A", "12.5" and an overflowing figure all
// give nothing.
std::optional<std::int64_t> wholeNumber(const std::optional<QString>& value) {
  if (!value) return std::nullopt;
  bool ok = false;
  const qlonglong n = value->toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}

}  // namespace

MediaInformation::MediaInformation() { fileFormatInfo.probe_score = 0; }

MediaInformation MediaInformation::fromJson(const Json& map) {
  requireObjectValue(map, "media information");
  MediaInformation info;
  const Json& format = requireObject(map, "format");
  info.fileFormatInfo = nested("format", [&] { return FileFormatInfo::fromJson(format); });

  const Json& streams = requireArray(map, "streams");
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const Json& element = streams[i];
    // The position in the label counts every stream of the report, skipped kinds included, so it
    // can differ from the key the stream gets in its map.
    nested("streams[" + std::to_string(i) + "]", [&] {
      requireObjectValue(element, "stream");
      const Json* type = optionalValue(element, "codec_type");
      // Three separate exact tests; data, attachment and other kinds are skipped.
      if (type && *type == "video") {
        // The count is taken before the insertion, so keys run 0, 1, ... within a kind: audio,
        // video, audio gives audio keys 0 and 1 and video key 0. A stream that fails to parse
        // throws before anything is inserted.
        info.videoStreams.emplace(info.videoCount(), VideoStream::fromJson(element));
      }
      if (type && *type == "audio") {
        info.audioStreams.emplace(info.audioCount(), AudioStream::fromJson(element));
      }
      if (type && *type == "subtitle") {
        info.subtitleStreams.emplace(info.subtitleCount(), SubtitleStream::fromJson(element));
      }
    });
  }

  const Json& chapters = requireArray(map, "chapters");
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    info.chapters.push_back(
        nested("chapters[" + std::to_string(i) + "]", [&] { return ChapterInfo::fromJson(chapters[i]); }));
  }
  return info;
}

// Streams come out grouped by kind, not in the order of the file. Key order is kept within each
// kind, so reading the result back numbers them from 0 in the same sequence.
Json MediaInformation::toJson() const {
  Json streams = Json::array();
  for (const auto& [key, s] : videoStreams) streams.push_back(s.toJson());
  for (const auto& [key, s] : audioStreams) streams.push_back(s.toJson());
  for (const auto& [key, s] : subtitleStreams) streams.push_back(s.toJson());
  Json chapterList = Json::array();
  for (const ChapterInfo& c : chapters) chapterList.push_back(c.toJson());

  Json j = Json::object();
  j["format"] = fileFormatInfo.toJson();
  j["streams"] = std::move(streams);
  j["chapters"] = std::move(chapterList);
  return j;
}

std::chrono::microseconds MediaInformation::duration() const {
  if (!fileFormatInfo.duration) return std::chrono::microseconds(0);
  // A negative or absurdly long duration is damage and counts as unreadable.
  const std::int64_t ms = scaledSeconds(*fileFormatInfo.duration, 3).value_or(0);
  // The range is checked in milliseconds, before the conversion to microseconds multiplies by
  // 1000. A text of "12.3456" gives 12346 ms.
  return std::chrono::milliseconds(ms < 0 || ms > kLongestMillis ? 0 : ms);
}

QString MediaInformation::durationString() const { return DurationExtension::fmt(duration()); }

std::int64_t MediaInformation::fileSize() const {
  // A file has no size below nothing: a negative one is damage and counts as unreadable.
  const std::int64_t bytes = wholeNumber(fileFormatInfo.size).value_or(0);
  return bytes < 0 ? 0 : bytes;
}

QString MediaInformation::fileSizeString() const { return formatBytes(fileSize()); }

QString MediaInformation::fileExtension() const {
  // Only the last path component: a dot-less file inside a dotted folder has no extension.
  const QString& path = fileFormatInfo.filename;
  // Without a slash `lastIndexOf` gives -1, so the name starts at 0 and is the whole path.
  // "a.b/clip" has no extension, and "x.tar.gz" has "gz".
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1);
}

std::optional<std::int64_t> MediaInformation::bitrate() const { return wholeNumber(fileFormatInfo.bit_rate); }

std::optional<QString> MediaInformation::bitrateString() const {
  const auto rate = bitrate();
  if (!rate) return std::nullopt;
  // Integer division drops the remainder: 128999 shows as "128 kbps".
  return QStringLiteral("%1 kbps").arg(*rate / 1000);
}

// Nothing can mean either that there is no audio stream or that its rate is not a whole number.
std::optional<std::int64_t> MediaInformation::sampleRate() const {
  const AudioStream* first = firstAudioStream();
  if (!first) return std::nullopt;
  return wholeNumber(first->sample_rate);
}

std::optional<QString> MediaInformation::audioSampleRateString() const {
  const AudioStream* first = firstAudioStream();
  if (!first) return std::nullopt;
  return first->sampleRateString();
}

std::optional<QString> MediaInformation::resolution() const {
  const VideoStream* first = firstVideoStream();
  if (!first) return std::nullopt;
  return first->resolution();
}

std::optional<QSizeF> MediaInformation::resolutionSize() const {
  const VideoStream* first = firstVideoStream();
  if (!first) return std::nullopt;
  return first->resolutionSize();
}

LabelledList MediaInformation::formatInfoList() const {
  LabelledList rows;
  // The row depends only on the text being present: an unreadable duration is still listed, as
  // zero.
  if (fileFormatInfo.duration) rows.emplace_back(QStringLiteral("duration"), durationString());
  rows.emplace_back(QStringLiteral("file size"), fileSizeString());
  rows.emplace_back(QStringLiteral("format name"), fileFormatInfo.format_name);
  rows.emplace_back(QStringLiteral("format long name"), fileFormatInfo.format_long_name);
  if (fileFormatInfo.start_time) {
    // Truncated to whole milliseconds; a start time that is not a number is shown as written.
    const auto micros = scaledSeconds(*fileFormatInfo.start_time, 6);
    // Dividing and multiplying by 1000 cuts towards zero: 1234567 µs becomes 1234000.
    rows.emplace_back(QStringLiteral("start time"),
                      micros ? DurationExtension::fmt(std::chrono::microseconds(*micros / 1000 * 1000))
                             : *fileFormatInfo.start_time);
  }
  if (fileFormatInfo.bit_rate) {
    const auto rate = bitrateString();
    // A bit rate that is present but unreadable keeps its row, with a null value.
    rows.emplace_back(QStringLiteral("bitrate"), rate ? QVariant(*rate) : QVariant());
  }
  // Data, attachment and other streams that `fromJson` skipped are not in this sum.
  rows.emplace_back(QStringLiteral("no of streams"), videoCount() + audioCount() + subtitleCount());
  return rows;
}

// The pointer leads into the map itself, so it must not outlive this object or the removal of that
// entry.
const VideoStream* MediaInformation::firstVideoStream() const {
  return videoStreams.empty() ? nullptr : &videoStreams.begin()->second;
}

const AudioStream* MediaInformation::firstAudioStream() const {
  return audioStreams.empty() ? nullptr : &audioStreams.begin()->second;
}
