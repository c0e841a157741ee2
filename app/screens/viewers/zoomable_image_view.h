#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

#include "screens/viewers/image_view_transform.h"

// A picture on black that the user zooms (wheel, pinch, double click) and drags. Until the
// picture is there it shows a spinner-free black; a picture that cannot be read shows an error.
// Presses in the window's drag strip are left to the window, which moves by them.
class ZoomableImageView : public QWidget {
  Q_OBJECT

 public:
  enum class State { loading, shown, failed };

  explicit ZoomableImageView(QWidget* parent = nullptr);

  void setImage(const QImage& image);
  void setFailed();
  State state() const { return _state; }
  const ImageViewTransform& transform() const { return _transform; }
  // Zooms by `factor` around a point of the view (what a wheel step or pinch does).
  void zoomAt(QPointF anchor, double factor);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  State _state = State::loading;
  QImage _image;
  ImageViewTransform _transform;
  bool _dragging = false;
  QPointF _lastPointer;
};
