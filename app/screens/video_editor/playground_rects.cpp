/*
 * Turns a clip's stored crop into boxes to draw, and a box drawn on the preview back into a stored
 * crop. getRects maps video pixels onto the preview, cropOf runs the mapping the other way, and
 * writeCrop puts that result on the current clip and notifies. Both directions take the video size
 * from videoSizeOf and must use the same one, or the box would shift. Cropped playback starts from
 * the same rectangles, which croppedLayout scales into the output box.
 */
#include "screens/video_editor/playground_rects.h"

#include <algorithm>

#include "models/clip_model.h"
#include "providers/video_editor_provider.h"
#include "utils/helpers.h"

namespace PlaygroundRects {

namespace {

bool isKnown(QSizeF size) { return size.width() > 0 && size.height() > 0; }

}  // namespace

QSizeF previewSize(QSizeF videoSize) {
  // A 1920 x 1080 video gives 640 x 360; an unknown size gives 360 x 360 and avoids a division by
  // zero.
  const double ratio = isKnown(videoSize) ? videoSize.width() / videoSize.height() : 1.0;
  return QSizeF(kPreviewHeight * ratio, kPreviewHeight);
}

QSizeF videoSizeOf(const ClipModel& clip, const VideoEditorProvider& provider) {
  return provider.pictureSize(clip.videoFilePath, clip.size);
}

Rects getRects(const ClipModel& clip, QSizeF videoSize, double aspectRatio) {
  const QSizeF p = previewSize(videoSize);
  const bool known = isKnown(videoSize);
  QSizeF r = adjustAspectRatio(p, aspectRatio > 0 ? aspectRatio : 1.0);
  if (clip.cropSize && known) r = getRelativeSmallSize(videoSize, p, *clip.cropSize);
  QPointF corner = getInnerRectOffset(p, r);
  // Offsets scale per axis: x = 480 in a 1920 wide video lands at 160 on a 640 wide preview.
  if (clip.cropOffset && known) {
    corner = QPointF(clip.cropOffset->x() / videoSize.width() * p.width(),
                     clip.cropOffset->y() / videoSize.height() * p.height());
  }
  return Rects{QRectF(QPointF(0, 0), p), QRectF(corner, r)};
}

Rects getRects(const ClipModel& clip, const VideoEditorProvider& provider) {
  return getRects(clip, videoSizeOf(clip, provider), provider.aspectRatio);
}

Crop cropOf(const QRectF& r, QSizeF preview, QSizeF videoSize) {
  return Crop{getRelativeSmallSize(preview, videoSize, r.size()),
              QPointF(r.left() / preview.width() * videoSize.width(), r.top() / preview.height() * videoSize.height())};
}

void writeCrop(VideoEditorProvider& provider, const QRectF& r) {
  if (provider.clipsManager.isEmpty() || provider.currentIndex < 0 ||
      provider.currentIndex >= provider.clipsManager.size()) {
    return;
  }
  ClipModel& clip = provider.clipsManager.at(provider.currentIndex);
  const QSizeF video = videoSizeOf(clip, provider);
  if (!isKnown(video)) return;
  const Crop crop = cropOf(r, previewSize(video), video);
  clip.cropSize = crop.size;
  clip.cropOffset = crop.offset;
  provider.notify({QStringLiteral("veCropArea")});
}

bool isCropped(const ClipModel& clip) { return clip.cropSize.has_value() && clip.cropOffset.has_value(); }

Form formOf(const VideoEditorProvider& provider) {
  if (provider.clipsManager.isEmpty()) return Form::importCard;
  // The empty check must come first: with no clips the upper bound would be -1, below the lower
  // one, which std::clamp does not allow.
  const int index = std::clamp(provider.currentIndex, 0, provider.clipsManager.size() - 1);
  const bool cropped = isCropped(provider.clipsManager.at(index));
  if (provider.isPlaying) return cropped ? Form::playingCropped : Form::playing;
  return cropped ? Form::pausedCropped : Form::paused;
}

QSizeF outputBox(double aspectRatio) {
  return QSizeF(kPreviewHeight * (aspectRatio > 0 ? aspectRatio : 1.0), kPreviewHeight);
}

QRectF fitCentred(QSizeF content, const QRectF& box) {
  if (!isKnown(content)) return box;
  // The smaller ratio keeps both sides inside: 200 x 100 in a 360 x 360 box scales by 1.8 to 360 x
  // 180.
  const double scale = std::min(box.width() / content.width(), box.height() / content.height());
  const QSizeF shown = content * scale;
  return QRectF(box.topLeft() + getInnerRectOffset(box.size(), shown), shown);
}

CroppedLayout croppedLayout(const Rects& rects, QSizeF box) {
  const QRectF window = fitCentred(rects.crop.size(), QRectF(QPointF(0, 0), box));
  // A 160 x 90 crop at (100, 50) in a 640 x 360 box scales by 4, so the video starts at (-400,
  // -200) and the crop's corner meets the window's origin.
  const double scale = rects.crop.width() > 0 ? window.width() / rects.crop.width() : 1.0;
  const QRectF video(-rects.crop.left() * scale, -rects.crop.top() * scale, rects.preview.width() * scale,
                     rects.preview.height() * scale);
  return CroppedLayout{window, video};
}

}  // namespace PlaygroundRects
