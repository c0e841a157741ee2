/*
 * Keeps a scale and the picture point at the view's centre, and derives the drawn rectangle from
 * the two. Changes of size, zoom and pan end in reset or clampCenter, which keeps the view within
 * the picture.
 */
#include "screens/viewers/image_view_transform.h"

#include <algorithm>
#include <cmath>

void ImageViewTransform::setSizes(QSizeF image, QSizeF view) {
  // Asked before the sizes are replaced, since it compares with the old fit: a fitted picture is
  // fitted again, a zoomed one keeps its scale within the new limits.
  const bool wasFitted = _image.isEmpty() || isFitted();
  _image = image;
  _view = view;
  if (wasFitted) {
    reset();
  } else {
    _scale = std::clamp(_scale, fitScale(), std::max(fitScale(), kMaxPixelScale));
    clampCenter();
  }
}

double ImageViewTransform::fitScale() const {
  if (_image.isEmpty() || _view.isEmpty()) return 1;
  return std::min(_view.width() / _image.width(), _view.height() / _image.height());
}

double ImageViewTransform::zoomFactor() const { return _scale / fitScale(); }

bool ImageViewTransform::isFitted() const { return std::abs(_scale - fitScale()) < 1e-9; }

QRectF ImageViewTransform::imageRect() const {
  const QSizeF shown = _image * _scale;
  const QPointF topLeft(_view.width() / 2 - _center.x() * _scale, _view.height() / 2 - _center.y() * _scale);
  return QRectF(topLeft, shown);
}

void ImageViewTransform::reset() {
  _scale = fitScale();
  _center = QPointF(_image.width() / 2, _image.height() / 2);
}

void ImageViewTransform::zoomAt(QPointF anchor, double factor) {
  if (_image.isEmpty() || !(factor > 0) || !std::isfinite(factor)) return;
  // The picture point under the anchor stays under it.
  const QPointF picturePoint = _center + (anchor - QPointF(_view.width() / 2, _view.height() / 2)) / _scale;
  // A 20 x 20 picture in an 800 x 600 view fits at 30, above the limit of 10; the max keeps the
  // upper bound from falling below the lower.
  const double newScale = std::clamp(_scale * factor, fitScale(), std::max(fitScale(), kMaxPixelScale));
  // With the centre at 500, an anchor 100 right of the middle and a scale going from 1 to 2, the
  // point is 600 and the new centre 550.
  _center = picturePoint - (anchor - QPointF(_view.width() / 2, _view.height() / 2)) / newScale;
  _scale = newScale;
  clampCenter();
}

void ImageViewTransform::panBy(QPointF delta) {
  if (_image.isEmpty()) return;
  _center -= delta / _scale;
  clampCenter();
}

void ImageViewTransform::clampCenter() {
  auto clampAxis = [](double center, double imageLength, double viewLength, double scale) {
    // An 800-wide view at scale 2 shows 400 picture pixels, so the centre of a 1000-wide picture
    // stays between 200 and 800.
    const double halfView = viewLength / 2 / scale;
    if (imageLength <= 2 * halfView) return imageLength / 2;
    return std::clamp(center, halfView, imageLength - halfView);
  };
  _center = QPointF(clampAxis(_center.x(), _image.width(), _view.width(), _scale),
                    clampAxis(_center.y(), _image.height(), _view.height(), _scale));
}
