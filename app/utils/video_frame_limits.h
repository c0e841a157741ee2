#pragma once

#include <QSize>
#include <QString>

// What frame sizes the video encoders the tools run can make, as this system's ffmpeg answers
// one frame of a colour source at each size: an encoder refuses a frame past its limits when it
// opens, or, past what memory holds, fails in the middle of the run. Checked before a task is
// queued, so the user hears why at once instead of after a long run.
namespace VideoFrameLimits {

// The most pixels a frame may have: the largest frame of the highest level of H.264, H.265 and
// VP9 (8192 x 4352). Past it an encoder holds dozens of such frames at once (libx264 about 300
// bytes a pixel with the resizer's graph), so 16384 x 16384 would need some 80 GB.
inline constexpr qint64 kMostPixels = 35651584;

// Why `encoder` (ffmpeg's name) cannot make a frame of `frame` ("" when it can); an encoder
// the table does not know gets only the pixel count checked.
QString refusal(const QString& encoder, QSize frame);

}  // namespace VideoFrameLimits
