/*
 * Makes sound and video files by putting together ffmpeg command lines, and reads files back
 * through ffprobe. The makers generate their sound with lavfi sources, except clipOverSound, which
 * takes an existing file. They hand the run to `fixtures::ffmpegMade`, apart from streamedVbrMp3,
 * which runs its own process so that the output leaves through a pipe. On the reading side,
 * soundFacts turns a probe report into plain fields and streamBytes adds up packet sizes. No state
 * is kept between calls except the files written to `dir`.
 */
#include "support/sound_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include "support/media_fixtures.h"
#include "support/media_probe.h"

namespace sound_files {

namespace {

// ffmetadata escapes '=', ';', '#', '\' and line ends with a backslash.
QString metadataText(QString text) {
  QString escaped;
  for (const QChar c : text) {
    // The backslash goes in front of the character, which itself stays: `a=b;c` becomes `a\=b\;c`.
    if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Lower-casing lets "TITLE" and "title" meet under one key. A later insert replaces an earlier
// one, so the order of the calls decides which value stays.
void addSoundTags(const QJsonObject& tags, QMap<QString, QString>& into) {
  for (auto it = tags.begin(); it != tags.end(); ++it) into.insert(it.key().toLower(), it.value().toString());
}

}  // namespace

QString taggedTalk(const QString& dir, const QString& name, int sampleRate, int kbps, double seconds,
                   const Tags& tags, const QList<Chapter>& chapters) {
  // The list is named after the sound without its last extension: "talk.mp3" gives
  // "tags_for_talk.txt". "talk.opus" in the same folder gives that name too and overwrites it.
  const QString metadata = QDir(dir).absoluteFilePath("tags_for_" + QFileInfo(name).completeBaseName() + ".txt");
  QFile file(metadata);
  if (!file.open(QIODevice::WriteOnly)) {
    ADD_FAILURE() << "cannot write " << metadata.toStdString();
    return {};
  }
  QString text = ";FFMETADATA1\n";
  for (const auto& [key, value] : tags) text += key + '=' + metadataText(value) + '\n';
  for (const Chapter& chapter : chapters) {
    // The time base of 1/1000 makes START and END milliseconds, so 1500 to 3000 is the stretch
    // from 1.5 s to 3 s. The title is filled in last, so a "%1" inside it is not taken for a
    // placeholder.
    text += QString("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%1\nEND=%2\ntitle=%3\n")
                .arg(chapter.startMs)
                .arg(chapter.endMs)
                .arg(metadataText(chapter.title));
  }
  file.write(text.toUtf8());
  // Closing flushes the text to disk, which must happen before ffmpeg opens the list as its second
  // input.
  file.close();
  const bool opus = name.endsWith(".opus") || name.endsWith(".ogg");
  // Input 0 is the noise and input 1 the list: the sound is mapped from the first, tags and
  // chapters from the second.
  return fixtures::ffmpegMade(dir, name,
                   {"-f", "lavfi", "-i",
                    QString("anoisesrc=color=pink:amplitude=0.3:sample_rate=%1:duration=%2").arg(sampleRate).arg(seconds),
                    "-f", "ffmetadata", "-i", metadata, "-map", "0:a", "-map_metadata", "1", "-map_chapters", "1",
                    "-ac", "1", "-c:a", opus ? "libopus" : "libmp3lame", "-b:a", QString("%1k").arg(kbps)});
}

QString studioSound(const QString& dir, const QString& name, int sampleRate, int channels, double seconds,
                    const QStringList& encoding) {
  QStringList noises;
  // One expression per channel, joined with '|' below as aevalsrc expects. random() gives 0 to 1,
  // so the samples lie between -0.2 and 0.2, well clear of clipping.
  for (int channel = 0; channel < channels; ++channel) noises << QString("0.4*random(%1)-0.2").arg(channel);
  QStringList args{"-f", "lavfi", "-i",
                   QString("aevalsrc=%1:s=%2:d=%3").arg(noises.join('|')).arg(sampleRate).arg(seconds)};
  // `encoding` comes after the input, so ffmpeg applies its options to the output.
  args << "-ac" << QString::number(channels) << encoding;
  return fixtures::ffmpegMade(dir, name, args);
}

QString streamedVbrMp3(const QString& dir, const QString& name, double quietSeconds, double loudSeconds, int sampleRate,
                       int channels) {
  const QString path = QDir(dir).absoluteFilePath(name);
  QProcess ffmpeg;
  // Must be set before start(). ffmpeg treats "pipe:1" as a stream it cannot seek in, although the
  // bytes land in a file, and needs "-f mp3" because a pipe has no extension to tell the format.
  ffmpeg.setStandardOutputFile(path);
  ffmpeg.start("/usr/bin/ffmpeg",
               {"-nostdin",
                "-v",
                "error",
                "-f",
                "lavfi",
                "-i",
                QString("sine=frequency=330:sample_rate=%1:duration=%2,volume=0.02").arg(sampleRate).arg(quietSeconds),
                "-f",
                "lavfi",
                "-i",
                QString("anoisesrc=amplitude=0.6:sample_rate=%1:duration=%2").arg(sampleRate).arg(loudSeconds),
                "-filter_complex",
                "[0:a][1:a]concat=n=2:v=0:a=1",
                "-ac",
                QString::number(channels),
                "-c:a",
                "libmp3lame",
                "-q:a",
                "2",
                "-f",
                "mp3",
                "pipe:1"});
  return fixtures::awaitSuccess(ffmpeg) ? path : QString();
}

qint64 streamBytes(const QString& file, const QString& stream) {
  const QByteArray sizes = fixtures::toolOutput(
      "/usr/bin/ffprobe",
      {"-v", "error", "-select_streams", stream, "-show_entries", "packet=size", "-of", "csv=p=0", file});
  qint64 bytes = 0;
  for (const QString& line : QString::fromUtf8(sizes).split('\n', Qt::SkipEmptyParts)) {
    bytes += line.trimmed().toLongLong();
  }
  return bytes;
}

QString phoneClip(const QString& dir, const QString& name, int sampleRate, double seconds) {
  const bool flash = name.endsWith(".flv");
  // H.263 allows only a few fixed picture sizes, 176x144 among them; another size can make the
  // encoder refuse.
  return fixtures::ffmpegMade(dir, name,
                   {"-f", "lavfi", "-i", QString("testsrc=size=176x144:rate=15:duration=%1").arg(seconds), "-f",
                    "lavfi", "-i", QString("sine=frequency=440:sample_rate=%1:duration=%2").arg(sampleRate).arg(seconds),
                    "-c:v", flash ? "flv" : "h263", "-c:a", "aac", "-ac", "1", "-b:a", "24k"});
}

QString clipOverSound(const QString& dir, const QString& name, const QString& sound, double seconds) {
  // The explicit maps keep a cover picture in `sound` out of the clip. Nothing cuts the longer
  // stream, so `seconds` has to match the sound's length for both to end together.
  return fixtures::ffmpegMade(dir, name,
                   {"-f", "lavfi", "-i", QString("testsrc=size=64x48:rate=10:duration=%1").arg(seconds), "-i", sound,
                    "-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a",
                    "128k"});
}

SoundFacts soundFacts(const QString& path) {
  SoundFacts facts;
  const Json probed = fixtures::probeReport(path);
  if (probed.is_null()) return facts;
  // The report is written out and parsed again to move from the probe's JSON type to Qt's. ffprobe
  // gives durations and sample rates as strings but channel counts as numbers, hence
  // toString().toInt() for some fields and toInt() for others; toInt() on a string would give 0.
  const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(probed.dump())).object();
  const QJsonObject format = report.value("format").toObject();
  facts.formatName = format.value("format_name").toString();
  facts.duration = format.value("duration").toString().toDouble();
  facts.size = QFileInfo(path).size();
  addSoundTags(format.value("tags").toObject(), facts.tags);
  for (const QJsonValue& value : report.value("streams").toArray()) {
    const QJsonObject stream = value.toObject();
    if (stream.value("codec_type").toString() != "audio") continue;
    facts.codec = stream.value("codec_name").toString();
    facts.sampleRate = stream.value("sample_rate").toString().toInt();
    facts.channels = stream.value("channels").toInt();
    facts.bitsPerSample = stream.value("bits_per_sample").toInt();
    // For a 24-bit FLAC the first field is 0 and the raw one says "24".
    if (facts.bitsPerSample == 0) facts.bitsPerSample = stream.value("bits_per_raw_sample").toString().toInt();
    // Added after the container's tags, so the stream's value wins where both carry a key.
    addSoundTags(stream.value("tags").toObject(), facts.tags);
    // Later sound streams are ignored; without this they would overwrite the first one's facts.
    break;
  }
  for (const QJsonValue& value : report.value("chapters").toArray()) {
    const QJsonObject chapter = value.toObject();
    // Times come as seconds in text: "1.500000" becomes 1500. Rounding keeps a product just below
    // a whole millisecond from losing one.
    facts.chapters << Chapter{qRound(chapter.value("start_time").toString().toDouble() * 1000),
                              qRound(chapter.value("end_time").toString().toDouble() * 1000),
                              chapter.value("tags").toObject().value("title").toString()};
  }
  return facts;
}

}  // namespace sound_files
