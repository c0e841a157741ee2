#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <QSize>
#include <QString>

#include "models/image_info_x.h"
#include "utils/task_helper/media_information.h"
#include "worker/task_status_message.h"

// The check of an output whose programs all exited 0, made by the worker as a task ends and by
// the state holder for an output a run left finished but unchecked: whether it is an output at
// all, long enough, and what its row shows. The outcomes delete an output that is no output.
namespace OutputCheck {

// Whether an output of `actual` length is the whole of what a task expected: within half a
// second or 1 % of `expected`, whichever is more. Nothing matches an unknown (zero) length.
bool durationMatches(std::chrono::microseconds actual, std::chrono::microseconds expected);
// Whether an output of `actual` length falls short of `expected` by more than that margin (a
// truncated input); never for an unknown (zero) expected length.
bool isShortOutput(std::chrono::microseconds actual, std::chrono::microseconds expected);
std::chrono::microseconds durationMargin(std::chrono::microseconds expected);
// The length an output is judged by: the probe's, or the length ffmpeg reported writing where
// that is longer. A raw stream (ADTS AAC and the like) has no length of its own: the probe
// estimates it from the bit rate of its start, which falls far short where a loud start is
// followed by quiet; the frames ffmpeg wrote are counted exactly.
std::chrono::microseconds judgedLength(std::chrono::microseconds probed,
                                       std::optional<std::chrono::microseconds> written);
// An ffmpeg output that is worth its inputs (they may be deleted): it exists, is not empty,
// probes and is as long as the task expected (a truncated input can convert "successfully" into
// a much shorter file).
bool isUsableOutput(const QString& path, const std::optional<MediaInformation>& info,
                    std::optional<std::int64_t> writtenMs, std::int64_t expectedMs);

// How an ffmpeg task ends, by the probe of its output (`info`) and the length ffmpeg reported
// writing (`writtenMs`, none when it reported none): failed when the output is empty (no bytes,
// or no stream) or a video task's output holds no picture, and the output is then DELETED;
// failed when its judged length is much shorter than `expectedMs` (the output stays); else
// success. Lengths are bounded, so figures read from a note cannot overflow.
TaskStatusMessage ffmpegOutcomeDeletingUnusable(const QString& id, const QString& outputPath, bool needsVideo,
                                                std::int64_t expectedMs, std::optional<std::int64_t> writtenMs,
                                                std::int64_t endMs, const std::optional<MediaInformation>& info);
// How a magick task ends: failed when its picture is empty, which is then DELETED; else success
// with the picture's facts.
TaskStatusMessage magickOutcomeDeletingEmpty(const QString& id, std::int64_t endMs, const QString& outputPath,
                                             const std::optional<QSize>& size);
// The facts of a magick task's picture: its length, `size` (0 by 0 when unknown) and extension.
ImageInfoX pictureFacts(const QString& outputPath, const std::optional<QSize>& size);
// Why a task whose program exited 0 made nothing: its output is empty.
QString emptyOutputReason();
// Deletes the output at `path`; a missing file (or none given) is no failure here.
void deleteOutput(const QString& path);

}  // namespace OutputCheck
