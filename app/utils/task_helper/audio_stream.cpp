#include "utils/task_helper/audio_stream.h"

#include <chrono>

#include <QStringList>

#include "utils/helpers.h"

using namespace json_read;

namespace {

// Each blank-separated word with its first letter upper-cased and the rest lower-cased.
QString capitalCase(const QString& value) {
  QString out = value.toLower();
  bool wordStart = true;
  for (QChar& c : out) {
    if (c.isSpace()) {
      wordStart = true;
    } else if (wordStart) {
      c = c.toUpper();
      wordStart = false;
    }
  }
  return out;
}

// Whole part of `text` read as a number, divided by 1000 (truncated); 0 when unreadable.
qint64 thousands(const QString& value) {
  bool ok = false;
  const qlonglong n = value.toLongLong(&ok);
  return ok ? n / 1000 : 0;
}

}  // namespace

AudioStream AudioStream::fromJson(const Json& map) {
  requireObjectValue(map, "stream");
  AudioStream s;
  s.index = requireInt(map, "index");
  s.codec_name = requireString(map, "codec_name");
  s.codec_long_name = requireString(map, "codec_long_name");
  s.codec_type = optionalString(map, "codec_type");
  s.sample_fmt = optionalString(map, "sample_fmt");
  s.sample_rate = optionalString(map, "sample_rate").value_or(QStringLiteral("0"));
  // No stream has a negative rate: it is unknown, as a missing one.
  bool rateOk = false;
  if (s.sample_rate.toLongLong(&rateOk) < 0 && rateOk) s.sample_rate = QStringLiteral("0");
  s.channels = optionalInt(map, "channels");
  s.channel_layout = optionalString(map, "channel_layout");
  s.start_pts = optionalTicks(map, "start_pts");
  s.duration_ts = optionalTicks(map, "duration_ts");
  s.bit_rate = optionalString(map, "bit_rate");
  if (const Json* tags = optionalValue(map, "tags")) s.tags = *tags;
  s.time_base = optionalString(map, "time_base");
  return s;
}

Json AudioStream::toJson() const {
  Json j = Json::object();
  j["index"] = index;
  j["codec_name"] = text(codec_name);
  j["codec_long_name"] = text(codec_long_name);
  j["codec_type"] = orNull(codec_type);
  j["sample_fmt"] = orNull(sample_fmt);
  j["sample_rate"] = text(sample_rate);
  j["channels"] = orNull(channels);
  j["channel_layout"] = orNull(channel_layout);
  j["start_pts"] = orNull(start_pts);
  j["duration_ts"] = orNull(duration_ts);
  j["bit_rate"] = orNull(bit_rate);
  j["tags"] = tags;
  // Written only when known, so the rows stored before it read and write back unchanged.
  if (time_base) j["time_base"] = text(*time_base);
  return j;
}

// ffprobe writes whole numbers here; anything else shows as 0. The rate is written as the option
// menus write it: 44100 as 44.1 kHz, 22050 as 22.05 kHz, 48000 as 48 kHz.
QString AudioStream::sampleRateString() const {
  bool ok = false;
  const qlonglong hertz = sample_rate.toLongLong(&ok);
  if (!ok || hertz < 0) return QStringLiteral("0 kHz");
  QString fraction = QStringLiteral("%1").arg(hertz % 1000, 3, 10, QLatin1Char('0'));
  while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
  const QString whole = QString::number(hertz / 1000);
  return (fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction) + QStringLiteral(" kHz");
}

QString AudioStream::bitRateString() const {
  return QStringLiteral("%1 kbps").arg(thousands(bit_rate.value_or(QStringLiteral("0"))));
}

QString AudioStream::ticksText(std::int64_t ticks) const {
  // ffprobe counts these in the stream's time base (1/14112000 for MP3), not in milliseconds.
  const QStringList parts = time_base.value_or(QString()).split(QLatin1Char('/'));
  bool numOk = false;
  bool denOk = false;
  const qint64 num = parts.size() == 2 ? parts[0].toLongLong(&numOk) : 0;
  const qint64 den = parts.size() == 2 ? parts[1].toLongLong(&denOk) : 0;
  if (!numOk || !denOk || num <= 0 || den <= 0) return QString::number(ticks);
  const double micros = static_cast<double>(ticks) * static_cast<double>(num) * 1e6 / static_cast<double>(den);
  return DurationExtension::fmt(std::chrono::microseconds(static_cast<std::int64_t>(micros)));
}

LabelledList AudioStream::infoList() const {
  LabelledList rows;
  rows.emplace_back(QStringLiteral("index"), QVariant::fromValue<qint64>(index));
  rows.emplace_back(QStringLiteral("codec name"), codec_name);
  rows.emplace_back(QStringLiteral("codec long name"), codec_long_name);
  if (codec_type) rows.emplace_back(QStringLiteral("codec type"), *codec_type);
  if (sample_fmt) rows.emplace_back(QStringLiteral("sample format"), *sample_fmt);
  rows.emplace_back(QStringLiteral("sample rate"), sampleRateString());
  if (channels) rows.emplace_back(QStringLiteral("channels"), QVariant::fromValue<qint64>(*channels));
  if (channel_layout) rows.emplace_back(QStringLiteral("channel layout"), capitalCase(*channel_layout));
  if (start_pts) rows.emplace_back(QStringLiteral("start pts"), ticksText(*start_pts));
  if (duration_ts) rows.emplace_back(QStringLiteral("duration ts"), ticksText(*duration_ts));
  // Containers such as Matroska keep no bit rate per stream: no row rather than "0 kbps".
  if (thousands(bit_rate.value_or(QString())) > 0) rows.emplace_back(QStringLiteral("bit rate"), bitRateString());
  return rows;
}
