#pragma once

#include <vector>

#include <QRect>
#include <QSize>
#include <QString>

// Clips whose every frame shows its own number, and the reader that gets the numbers back from
// an output exactly, without OCR: the number is drawn as eight vertical bars across the whole
// picture, bar b (from the left) white when bit b of the number is set, else black. Bars that
// span the picture survive scaling, cropping whole rows and lossy encoding.
namespace fixtures {

// H.264 (yuv420p) in MP4 of `size` at `rate` for `seconds`; frame k shows first + k (0 to 255).
// With `withTone` a 48 kHz tone rides along. Absolute path, or empty with a test failure.
QString numberedClip(const QString& dir, const QString& name, QSize size, int rate, double seconds, int first = 0,
                     bool withTone = false);

// The number on every frame of `video`, in order, read across the middle row of `picture`: the
// rectangle of the output frame that the numbered picture fills (its bars spread evenly over
// the rectangle's width). A frame whose bars are neither clearly black nor clearly white
// (covered, squeezed, padded) reads -1. Empty with a test failure when the video cannot be read.
std::vector<int> readFrameNumbers(const QString& video, QRect picture);

// first, first + 1, ... last: what a run of frames should read.
std::vector<int> frameRange(int first, int last);

}  // namespace fixtures
