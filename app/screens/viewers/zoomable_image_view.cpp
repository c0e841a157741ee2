/*
 * Shows an image that can be zoomed and dragged, or a message when there is none to show. All
 * geometry lives in an ImageViewTransform: the input handlers change it and ask for a repaint, and
 * paintEvent() draws the image into the rectangle it gives. Zooming and dragging work only in the
 * shown state, which setImage() enters.
 */
#include "screens/viewers/zoomable_image_view.h"

#include <cmath>

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include "widgets/icons.h"
#include "widgets/overlay_layer.h"

namespace {

// A wheel notch zooms by a fifth.
constexpr double kNotchFactor = 1.2;

}  // namespace

ZoomableImageView::ZoomableImageView(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the background, so paintEvent() must fill the whole widget each time.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_AcceptTouchEvents);
}

void ZoomableImageView::setImage(const QImage& image) {
  if (image.isNull()) {
    setFailed();
    return;
  }
  _image = image;
  _state = State::shown;
  // A fresh transform drops the zoom and offset of the previous image.
  _transform = ImageViewTransform();
  _transform.setSizes(QSizeF(image.size()), QSizeF(size()));
  setCursor(Qt::OpenHandCursor);
  update();
}

void ZoomableImageView::setFailed() {
  _image = QImage();
  _state = State::failed;
  unsetCursor();
  update();
}

void ZoomableImageView::zoomAt(QPointF anchor, double factor) {
  if (_state != State::shown) return;
  _transform.zoomAt(anchor, factor);
  update();
}

void ZoomableImageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (_state == State::shown) {
    // From a zoom factor of 4 on, smoothing is off and single pixels show as sharp squares.
    p.setRenderHint(QPainter::SmoothPixmapTransform, _transform.zoomFactor() < 4);
    p.drawImage(_transform.imageRect(), _image);
  } else if (_state == State::failed) {
    const QRectF iconBox(width() / 2.0 - 24, height() / 2.0 - 40, 48, 48);
    IconFont::paint(p, iconBox, Icon::code(62599), 48, QColor(255, 255, 255, 0xB3));
    QFont font = p.font();
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 0xB3));
    p.drawText(QRectF(0, height() / 2.0 + 16, width(), 24), Qt::AlignCenter, QStringLiteral("This image cannot be shown."));
  }
}

void ZoomableImageView::resizeEvent(QResizeEvent*) {
  // Before an image is shown there is no size to pass on; setImage() reads the widget's size
  // itself.
  if (_state == State::shown) _transform.setSizes(QSizeF(_image.size()), QSizeF(size()));
}

void ZoomableImageView::wheelEvent(QWheelEvent* event) {
  const double notches = double(event->angleDelta().y()) / 120.0;
  // Angle deltas come in 120 per notch. Two notches in give 1.2 * 1.2 = 1.44, one notch out gives
  // 1 / 1.2, so steps in and out cancel; a fine wheel's 60 gives about 1.095.
  if (notches != 0) zoomAt(event->position(), std::pow(kNotchFactor, notches));
  event->accept();
}

void ZoomableImageView::mousePressEvent(QMouseEvent* event) {
  // The window's top strip stays the window's: a press there moves it, over the picture too.
  if (OverlayLayer::inWindowDragStrip(this, event->position())) {
    // An ignored press is passed on to the parent widget.
    event->ignore();
    return;
  }
  if (event->button() != Qt::LeftButton || _state != State::shown) return;
  _dragging = true;
  _lastPointer = event->position();
  setCursor(Qt::ClosedHandCursor);
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent* event) {
  if (!_dragging) return;
  _transform.panBy(event->position() - _lastPointer);
  // Each move pans by the distance since the last one, so the point must advance here or earlier
  // distances would be added again.
  _lastPointer = event->position();
  update();
}

void ZoomableImageView::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing another button during a drag does not end it.
  if (event->button() != Qt::LeftButton || !_dragging) return;
  _dragging = false;
  setCursor(Qt::OpenHandCursor);
}

// The second press of a double click arrives here and not in mousePressEvent(), so it starts no
// drag and needs its own test for the strip.
void ZoomableImageView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (OverlayLayer::inWindowDragStrip(this, event->position())) {
    event->ignore();
    return;
  }
  if (_state != State::shown) return;
  // Back to the whole picture, or in by two where it was clicked.
  if (_transform.isFitted()) {
    _transform.zoomAt(event->position(), 2);
  } else {
    _transform.reset();
  }
  update();
}

bool ZoomableImageView::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      // The gesture reports a change in scale: 0.05 becomes a factor of 1.05, -0.05 becomes 0.95.
      zoomAt(gesture->position(), 1.0 + gesture->value());
      return true;
    }
  }
  return QWidget::event(event);
}
