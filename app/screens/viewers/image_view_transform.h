#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Zoom and pan of a picture in a view: it starts fitted inside the view, zooms around a point
// between the fitted scale and 10 times the picture's own pixels, and pans only as far as the
// picture reaches (a picture smaller than the view stays centred on that axis).
class ImageViewTransform {
 public:
  static constexpr double kMaxPixelScale = 10;

  void setSizes(QSizeF image, QSizeF view);
  QSizeF imageSize() const { return _image; }
  QSizeF viewSize() const { return _view; }

  double fitScale() const;
  double scale() const { return _scale; }
  double zoomFactor() const;  // scale / fitScale
  bool isFitted() const;
  // Where the picture is drawn in the view.
  QRectF imageRect() const;

  void reset();
  // Multiplies the scale by `factor`, keeping the picture point under `anchor` where it is.
  void zoomAt(QPointF anchor, double factor);
  void panBy(QPointF delta);

 private:
  void clampCenter();

  QSizeF _image;
  QSizeF _view;
  double _scale = 1;
  QPointF _center;  // the picture point at the view's centre, in picture pixels
};
