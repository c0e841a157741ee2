#pragma once

#include <QImage>
#include <QSizeF>
#include <QWidget>

namespace PlaygroundUi {

// The preview's "blur" fill: the clip's whole picture stretched over the output frame and
// blurred, as the export draws the free area around the fitted picture.
class BlurBackdrop : public QWidget {
 public:
  explicit BlurBackdrop(QWidget* parent = nullptr);

  // `picture` stretched over this widget and blurred by `sigma` of its pixels. A null picture
  // clears it (the frame's own fill shows).
  void setPicture(const QImage& picture, double sigma);
  bool hasPicture() const { return !_blurred.isNull(); }

  // The blur of `picture` stretched to `box`, kept small: one pixel stands for a fraction of
  // `sigma`, so it is drawn scaled up smoothly over the box.
  static QImage blurred(const QImage& picture, QSizeF box, double sigma);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage _blurred;
};

}  // namespace PlaygroundUi
