#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// Clips whose every frame says which clip and which frame it is, and the readers that get both
// back from a picture on screen or from every frame of an output, without OCR. The picture is
// black and white stripes across its whole width, which scaling, cropping whole rows and lossy
// encoding keep: the upper half holds the clip's code (1 to 15, so that no frame reads as a
// black picture) in 4 stripes, the lower half the frame's number from 0 (0 to 255) in 8, lowest
// bit on the left.
namespace fixtures {

// H.264 (yuv420p) in MP4 at `rate` frames a second as ffmpeg writes rates ("30", "30000/1001"),
// with a 48 kHz AAC tone as long as the picture when `withTone`. Returns the absolute path, or an
// empty string (with a test failure) when ffmpeg failed.
QString frameCodedClip(const QString& dir, const QString& name, int clipCode, double seconds,
                       const QString& rate = QStringLiteral("30"), bool withTone = true, QSize size = QSize(320, 240));

struct FrameCode {
  int clip = 0;
  int frame = 0;
  bool operator==(const FrameCode&) const = default;
};

// What a frame without a clear code reads as in a list of an output's frames.
inline constexpr FrameCode kUnreadableFrame{0, -1};

// "B12" for frame 12 of the clip coded 2 (clip 1 is A); "?" for an unreadable frame.
std::string frameName(const FrameCode& code);
// How GoogleTest prints a code.
void PrintTo(const FrameCode& code, std::ostream* out);

// The code of the coded picture that fills `picture` (any scale); none when it holds no clear
// code (blank, black, or half-way between two frames).
std::optional<FrameCode> readFrameCode(const QImage& picture);

// The code on every frame of `video`, in order, read in `picture`: the rectangle of the output's
// frame that the coded picture fills (the whole frame when null). A frame without a clear code
// (covered, squeezed, padded) reads kUnreadableFrame. Empty with a test failure when the video
// cannot be decoded.
std::vector<FrameCode> readFrameCodes(const QString& video, QRect picture = QRect());

// Frames first to last of the clip coded `clipCode`: what a run of one clip's frames should read.
std::vector<FrameCode> codedFrames(int clipCode, int first, int last);

}  // namespace fixtures
