#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

// Tiny media files made on the fly with ffmpeg's lavfi sources, so engine tests run on
// real files without shipping any. Each function writes into `dir` and returns the
// absolute path, or an empty string (with a gtest failure) when ffmpeg failed.
namespace fixtures {

// How long a program run on a test's media may take: only a hang reaches it, even on a machine
// running three times more work than it has cores.
inline constexpr int kToolHangMs = 240000;

// Waits for `process` (started) to end, at most kToolHangMs. False, with a test failure naming
// the program, its arguments and what it wrote to standard error, when it could not start or did
// not end (it is then killed); how it ended is the caller's to judge.
bool awaitEnd(QProcess& process);
// The same, and false with that failure also when it crashed or exited with other than 0.
bool awaitSuccess(QProcess& process);

// Runs `program` with `args` to its end; true when it exited with 0, else a test failure.
bool runTool(const QString& program, const QStringList& args);
// What `program` run with `args` wrote to `channel`, once it ended with exit code 0; empty, with a
// test failure, when it did not.
QByteArray toolOutput(const QString& program, const QStringList& args,
                      QProcess::ProcessChannel channel = QProcess::StandardOutput);
// `dir`/`name` written by ffmpeg with `args` (inputs and options, quietly, overwriting): its
// absolute path, or an empty string when ffmpeg failed.
QString ffmpegMade(const QString& dir, const QString& name, const QStringList& args);
// Runs `program` with `args` to its end and tells whether it exited with 0; only a program
// that cannot start or does not end fails the test (a refusal is what the caller checks).
bool toolSucceeds(const QString& program, const QStringList& args);
// ffmpeg with the leading arguments the task runner gives it, then `args`: whether it ended with
// exit code 0, and in `log` what it said (a hang also fails the test).
bool runFfmpeg(const QStringList& args, QString* log = nullptr);

// A test pattern video with a sine tone (H.264 + AAC unless the extension says otherwise).
QString videoWithTone(const QString& dir, const QString& name = "pattern.mp4", double seconds = 2.0,
                      QSize size = QSize(320, 240));
// A video without an audio stream.
QString videoOnly(const QString& dir, const QString& name = "silent.mp4", double seconds = 1.0,
                  QSize size = QSize(320, 240));
// An MPEG-2 program stream (.mpg) without sound, 25 frames per second: such files start at a
// time other than 0 and carry no audio to fall back on.
QString mpeg2ProgramStream(const QString& dir, const QString& name = "program.mpg", double seconds = 2.0,
                           QSize size = QSize(720, 405));
// An audio-only file (the codec follows the extension: mp3, wav, m4a, flac, ...).
QString audioOnly(const QString& dir, const QString& name = "tone.mp3", double seconds = 2.0);
// An MP3 with an attached cover picture and the tags title "Song", artist "Ada", album "Tunes".
QString mp3WithCover(const QString& dir, const QString& name = "song.mp3", double seconds = 2.0);
// A sine tone at `sampleRate` Hz in `channels` channels (ffmpeg's usual layout for the count: 6
// is 5.1), the codec following the extension.
QString toneAt(const QString& dir, const QString& name, int sampleRate, int channels = 1, double seconds = 1.0);
// A Vorbis file whose comments carry a cover picture (a METADATA_BLOCK_PICTURE), which ffprobe
// shows as an attached picture.
QString vorbisWithCover(const QString& dir, const QString& name = "song.ogg", double seconds = 1.0);
// A video with a tone whose file also holds a cover picture (an attached picture after the video).
QString videoWithCover(const QString& dir, const QString& name = "clip.mp4", double seconds = 1.0);
// Opus sound alone in a WebM file, as browsers and downloaders write it.
QString opusInWebm(const QString& dir, const QString& name = "opus.webm", double seconds = 1.0);
// Mono sound that is noise for `loudSeconds`, then silence for `quietSeconds` (format by
// extension). Encoded to a raw stream, its loud start sets the bit rate a reader estimates the
// whole length from.
QString loudThenQuiet(const QString& dir, const QString& name, double loudSeconds, double quietSeconds);
// An MKV with video, audio and one text (SRT) subtitle stream.
QString videoWithSubtitle(const QString& dir, const QString& name = "subtitled.mkv", double seconds = 2.0);
// An MKV with video and an attached data/attachment-like stream (a text file attached as data).
QString videoWithDataStream(const QString& dir, const QString& name = "data.mov", double seconds = 1.0);
// A file whose header still claims `seconds` but whose bytes were cut to `keepShare` of their
// length after encoding: a FLAC of noise (so the cut falls inside the audio), or a video with
// a tone whose index sits in front (.mp4 or .mov) so the header stays readable.
QString truncatedMedia(const QString& dir, const QString& name, double seconds, double keepShare);
// A still image of the given size (format from the extension: png, jpg, webp, gif, ...).
QString stillImage(const QString& dir, const QString& name = "still.png", QSize size = QSize(400, 300));

}  // namespace fixtures
