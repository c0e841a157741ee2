#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

#include "utils/task_helper/process_result.h"

class MediaInformation;

// The real length of a file whose probe only guessed it. A raw stream without an index (an MP3
// without its Xing header, ADTS AAC) has no stored length: ffprobe divides the file's size by
// the bit rate of its first frames, which is far off for variable bit rates. Copying the sound
// to nowhere reads every packet without decoding one: exact, and quick even for hours.
namespace MeasuredLength {

struct Measure {
  std::chrono::microseconds length{0};
  // The bytes of the sound's packets; none when ffmpeg did not say.
  std::optional<std::int64_t> soundBytes;
};

// Whether ffprobe's messages (at "warning" level) say the length it reports is a guess.
bool isEstimated(const QString& probeMessages);
// Whether `info`'s length is the one of its sound: it has sound and no moving picture.
bool isSoundOnly(const MediaInformation& info);
// ffmpeg's arguments that copy the first audio stream of `path` to the null muxer, reporting
// the time reached on standard output and the bytes copied on standard error.
QStringList arguments(const QString& path);
// What that run measured; nothing when it failed or reported no time.
std::optional<Measure> read(const ProcessResult& result);
// `info` with the measured length as its format's and first audio stream's duration, and the
// bit rates worked out from it: the format's over the whole file (as ffprobe reckons it), the
// sound's over its packets.
void apply(MediaInformation& info, const Measure& measure);

}  // namespace MeasuredLength
