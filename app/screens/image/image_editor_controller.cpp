/*
 * Turns a stored edit record into a crop box, mirrors and an angle that can be changed, and back
 * into a record. The box lives in shown points, so it has no place until `measure` gives the shown
 * size; `apply` converts it to image pixels. `_touched` tells a box the user shaped from one that
 * `measure` placed, and decides what `apply` writes.
 */
#include "screens/image/image_editor_controller.h"

#include <algorithm>

#include "utils/helpers.h"

const QList<ImageEditorController::RatioChip>& ImageEditorController::ratioChips() {
  static const QList<RatioChip> chips{{QStringLiteral("Free"), 0},      {QStringLiteral("1:1"), 1},
                                      {QStringLiteral("4:3"), 4.0 / 3}, {QStringLiteral("16:9"), 16.0 / 9},
                                      {QStringLiteral("3:2"), 1.5},     {QStringLiteral("2:3"), 2.0 / 3}};
  return chips;
}

ImageEditorController::ImageEditorController(QSizeF imageSize, ImageEditorOptions record)
    : _image(imageSize), _record(std::move(record)) {
  _flipX = _record.flipX.value_or(false);
  _flipY = _record.flipY.value_or(false);
  _angle = _record.rotateAngle.value_or(0);
}

void ImageEditorController::measure(QSizeF shownSize) {
  _outer = QRectF(QPointF(0, 0), shownSize);
  // `cropX` alone tells whether a crop is stored. Without one, a picture shown at 600x400 gets a
  // box at 10,10 of 580x380.
  if (!_record.cropX) {
    _inner = _outer.adjusted(kInset, kInset, -kInset, -kInset);
  } else {
    const QRectF stored(*_record.cropX, _record.cropY.value_or(0), _record.cropWidth.value_or(0),
                        _record.cropHeight.value_or(0));
    _inner = toPoints(stored, _image, shownSize);
  }
  _cropOn = true;
  _ratio = 0;
  _measured = true;
}

void ImageEditorController::setInnerRect(QRectF rect) {
  _inner = rect;
  _touched = true;
}

void ImageEditorController::chooseRatio(double value) {
  _ratio = value;
  if (value == 0) return;
  _inner = QRectF(QPointF(0, 0), adjustAspectRatio(_outer.size(), value));
  // Counts as the user's own box, so `apply` writes it even if it is never dragged.
  _touched = true;
}

void ImageEditorController::apply(ImageEditorOptions& record) const {
  // Skipping the trip through points and back avoids rounding drift each time the editor is
  // opened.
  if (_cropOn && _measured && !_touched && _record.cropX) {
    // The stored crop, shown and left alone, is written back exactly as it was.
    record.cropX = _record.cropX;
    record.cropY = _record.cropY;
    record.cropWidth = _record.cropWidth;
    record.cropHeight = _record.cropHeight;
  } else if (_cropOn && _measured && _touched) {
    // A box at 60,40 of 300x200 on a 3000x2000 picture shown at 600x400 becomes 300,200 of
    // 1500x1000.
    const QRectF pixels = toPixels(_inner, _image, _outer.size());
    record.cropX = pixels.left();
    record.cropY = pixels.top();
    record.cropWidth = pixels.right() - pixels.left();
    record.cropHeight = pixels.bottom() - pixels.top();
  } else {
    // Off, or the starting inset the user never touched: opening a picture only to turn it
    // must not cut a margin off.
    record.cropX.reset();
    record.cropY.reset();
    record.cropWidth.reset();
    record.cropHeight.reset();
  }
  record.flipX = _flipX;
  record.flipY = _flipY;
  record.rotateAngle = _angle;
}

QRectF ImageEditorController::toPoints(const QRectF& pixels, QSizeF imageSize, QSizeF shownSize) {
  const double sx = shownSize.width() / imageSize.width();
  const double sy = shownSize.height() / imageSize.height();
  const QSizeF size = getRelativeSmallSize(imageSize, shownSize, pixels.size());
  return QRectF(pixels.left() * sx, pixels.top() * sy, size.width(), size.height());
}

QRectF ImageEditorController::toPixels(const QRectF& points, QSizeF imageSize, QSizeF shownSize) {
  const double left = points.left() / shownSize.width() * imageSize.width();
  const double top = points.top() / shownSize.height() * imageSize.height();
  return QRectF(left, top, points.width() * imageSize.width() / shownSize.width(),
                points.height() * imageSize.height() / shownSize.height());
}

QSizeF ImageEditorController::shownSize(QSizeF imageSize, QSizeF area) {
  // Callers test the returned empty size with `isEmpty`.
  if (imageSize.isEmpty() || area.isEmpty()) return {};
  const double upright = std::min(area.width() / imageSize.width(), area.height() / imageSize.height());
  const double turned = std::min(area.width() / imageSize.height(), area.height() / imageSize.width());
  // A 4000x3000 picture in an 800x400 area gives 0.133 upright and 0.1 turned, so it is shown at
  // 400x300.
  const double scale = std::min(upright, turned);
  return QSizeF(imageSize.width() * scale, imageSize.height() * scale);
}
