#pragma once

#include <optional>

#include <QImage>
#include <QSize>
#include <QString>

namespace fixtures {

// A clip whose every frame says which clip and which frame it is, in black and white stripes a
// scaled, compressed picture keeps: the upper half holds `clipCode` (1 to 15, so that no
// frame reads as a black picture) in 4 stripes, the
// lower half the frame's number from 0 (0 to 255) in 8, lowest bit on the left. H.264 at
// `rate` frames a second, with a 48 kHz AAC tone as long as the picture when `withTone`.
// Returns the absolute path, or an empty string (with a gtest failure) when ffmpeg failed.
QString frameCodedClip(const QString& dir, const QString& name, int clipCode, double seconds, int rate = 30,
                       bool withTone = true, QSize size = QSize(320, 240));

struct FrameCode {
  int clip = 0;
  int frame = 0;
  bool operator==(const FrameCode&) const = default;
};

// The code of a frame of frameCodedClip as shown in `picture` (the picture alone, any scale);
// none when the picture holds no clear code (blank, black, or half-way between two frames).
std::optional<FrameCode> readFrameCode(const QImage& picture);

}  // namespace fixtures
