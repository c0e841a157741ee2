#pragma once

#include <optional>

#include <QString>
#include <QStringList>

class MediaInformation;

// A short idet pass over the first frames of a video whose probe names no interlaced field
// order: many camcorder, DV and broadcast files carry interlaced fields with no label, or
// labelled progressive, and would come out of a re-encode combed.
namespace FieldReading {

// How many frames the pass decodes: enough for idet's verdict, few enough to stay cheap.
inline constexpr int kFrames = 40;

// Whether `info`'s first video stream is worth the pass: a moving picture (not a cover) whose
// field order says nothing of fields, of a height interlaced video has (480, 486 or 576 lines of
// SD, 1080 or 1088 of HD) at no more than 30 frames a second, and not of a codec that has no
// fields. Other pictures never held fields, and idet takes some progressive pictures of fine
// lines in motion for interlaced ones.
bool wanted(const MediaInformation& info);
// ffmpeg's arguments for the pass over `path` (the program name not included).
QStringList arguments(const QString& path);
// "tt" or "bb" when idet's multi-frame verdict in `log` (ffmpeg's standard error) finds most
// frames interlaced; nothing when it finds them progressive or gives no verdict.
std::optional<QString> fieldOrderOf(const QString& log);
// Stores the reading of `log` as the first video stream's `field_reading`.
void apply(MediaInformation& info, const QString& log);

}  // namespace FieldReading
