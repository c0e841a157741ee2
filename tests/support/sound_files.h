#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// Sound as podcasts, studios and phones write it, made on the fly with ffmpeg, and the reader
// that tells what an output holds. Each maker writes into `dir` and returns the absolute path, or
// an empty string (with a gtest failure) when ffmpeg failed.
namespace sound_files {

using Tags = QList<QPair<QString, QString>>;

// One chapter: its start and end in milliseconds and its title.
struct Chapter {
  int startMs = 0;
  int endMs = 0;
  QString title;
};

// Mono speech-like noise of `seconds` at `sampleRate` Hz, encoded by the extension at a constant
// `kbps` (MP3 by libmp3lame, Opus by libopus), with `tags` and `chapters` as a podcast carries
// them (ID3 in an MP3, comments on the stream in Ogg).
QString taggedTalk(const QString& dir, const QString& name, int sampleRate, int kbps, double seconds,
                   const Tags& tags, const QList<Chapter>& chapters);

// Noise of `seconds` at `sampleRate` Hz in `channels` channels (ffmpeg's layout for the count: 8
// is 7.1), each channel its own, written with `encoding` (for instance "-c:a" "pcm_s24le", or
// "-sample_fmt" "s32" for a 24-bit FLAC).
QString studioSound(const QString& dir, const QString& name, int sampleRate, int channels, double seconds,
                    const QStringList& encoding);

// A phone clip: a 176x144 test pattern (H.263 in ".3gp", Flash video in ".flv") with mono AAC at
// `sampleRate` Hz.
QString phoneClip(const QString& dir, const QString& name, int sampleRate, double seconds);

// A 64x48 test pattern of `seconds` (H.264) over `sound` of the same length, made AAC.
QString clipOverSound(const QString& dir, const QString& name, const QString& sound, double seconds);

// A variable-bit-rate MP3 as a recorder streaming it to a pipe writes it: no Xing header (the
// encoder cannot go back to the file's start), so players only guess its length. A quiet tone of
// `quietSeconds` comes first, noise of `loudSeconds` after it: the first frames' low bit rate
// makes the guess far too long. `sampleRate` Hz in `channels` channels.
QString streamedVbrMp3(const QString& dir, const QString& name, double quietSeconds, double loudSeconds, int sampleRate,
                       int channels);
// The bytes of the packets of one stream of `file` ("a:0"); -1 with a gtest failure when they
// cannot be read.
qint64 streamBytes(const QString& file, const QString& stream);

// What ffprobe tells of a file's container and first sound.
struct SoundFacts {
  QString formatName;  // the container as ffprobe names it ("mov,mp4,m4a,3gp,3g2,mj2")
  double duration = 0;  // the container's, in seconds
  qint64 size = 0;      // bytes
  QString codec;
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;  // the stored sample's bits (PCM), else the decoder's (FLAC, ALAC); 0 when neither
  QMap<QString, QString> tags;  // the container's and the first sound's, keys lower-cased
  QList<Chapter> chapters;
  // The bit rate of the file as a whole, in kbit/s: its size over its length.
  double kbps() const { return duration > 0 ? size * 8 / duration / 1000 : 0; }
};
// Empty (with a gtest failure) when ffprobe cannot read `path`.
SoundFacts soundFacts(const QString& path);

}  // namespace sound_files
