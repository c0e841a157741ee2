#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class ClipModel;
class VideoEditorProvider;

// The preview's geometry without widgets. The preview rectangle P is the video laid out 360 high
// at its own aspect ratio; the crop rectangle R is the clip's crop in P's coordinates. Crops are
// stored on the clip in video pixels.
namespace PlaygroundRects {

constexpr double kPreviewHeight = 360;

struct Rects {
  QRectF preview;  // P, at the origin
  QRectF crop;  // R, inside P's coordinates
};

// Which of its forms the preview takes.
enum class Form { importCard, paused, playing, pausedCropped, playingCropped };

// P's size for a video of `videoSize` pixels (a square when the size is not known yet).
QSizeF previewSize(QSizeF videoSize);
// The size the crop maths works with: the player's picture, else the size stored on the clip.
QSizeF videoSizeOf(const ClipModel& clip, const VideoEditorProvider& provider);

// P and R: without a crop size the largest box of `aspectRatio` in P, without an offset centred.
Rects getRects(const ClipModel& clip, QSizeF videoSize, double aspectRatio);
Rects getRects(const ClipModel& clip, const VideoEditorProvider& provider);

// A box `r` on P (of `preview` size) as a crop of the video in pixels.
struct Crop {
  QSizeF size;
  QPointF offset;
};
Crop cropOf(const QRectF& r, QSizeF preview, QSizeF videoSize);
// The crop box reported `r`: it becomes the current clip's crop and the box is drawn anew.
void writeCrop(VideoEditorProvider& provider, const QRectF& r);

// A clip is cropped when it has both a crop size and a crop offset.
bool isCropped(const ClipModel& clip);
Form formOf(const VideoEditorProvider& provider);

// The output frame while playing: 360 x ratio wide, 360 high.
QSizeF outputBox(double aspectRatio);
// `content` scaled uniformly to fit `box` entirely, centred in it.
QRectF fitCentred(QSizeF content, const QRectF& box);

// Cropped playback: the window (R's size, scaled to fit the output box and centred in it) in the
// box's coordinates, and the video (P's size at the same scale, R's corner at the window's
// origin) in the window's coordinates.
struct CroppedLayout {
  QRectF window;
  QRectF video;
};
CroppedLayout croppedLayout(const Rects& rects, QSizeF box);

}  // namespace PlaygroundRects
