/*
 * Shows a box that can be dragged and resized, leaving the rules of movement to BoxGeometry. The
 * geometry works in frame coordinates: pointer positions pass through toFrame on the way in, and
 * painting passes through `_toWidget` on the way out. A press picks a handle and starts a drag,
 * moves update the box, and the release ends it. Only a drag that alters the box calls
 * `_onChanged`; setBox and setFrame just repaint.
 */
#include "widgets/resizable_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr QRgb kBorderColor = 0xFF007AFF;

}  // namespace

// For a rect from 0 to 100 both ways, the bottom right mark spans 82 to 92, with its edges filling
// 88 to 92 along the bottom and the right. The painter is left with no pen and a white brush, so a
// caller drawing on must set its own.
void paintCornerMarks(QPainter& p, const QRectF& r) {
  // A 10-point mark at each corner, 8 points inward, with 4-point edges along the outer sides.
  constexpr double inset = 8;
  constexpr double size = 10;
  constexpr double edge = 4;
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  const QRectF tl(r.left() + inset, r.top() + inset, size, size);
  const QRectF tr(r.right() - inset - size, r.top() + inset, size, size);
  const QRectF bl(r.left() + inset, r.bottom() - inset - size, size, size);
  const QRectF br(r.right() - inset - size, r.bottom() - inset - size, size, size);
  p.drawRect(QRectF(tl.left(), tl.top(), size, edge));
  p.drawRect(QRectF(tl.left(), tl.top(), edge, size));
  p.drawRect(QRectF(tr.left(), tr.top(), size, edge));
  p.drawRect(QRectF(tr.right() - edge, tr.top(), edge, size));
  p.drawRect(QRectF(bl.left(), bl.bottom() - edge, size, edge));
  p.drawRect(QRectF(bl.left(), bl.top(), edge, size));
  p.drawRect(QRectF(br.left(), br.bottom() - edge, size, edge));
  p.drawRect(QRectF(br.right() - edge, br.top(), edge, size));
}

void paintCropLines(QPainter& painter, const QRectF& rect) {
  painter.setPen(QPen(Qt::white, 1));
  for (int i = 1; i <= 2; ++i) {
    const double x = rect.left() + rect.width() * i / 3;
    const double y = rect.top() + rect.height() * i / 3;
    painter.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
    painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
  }
}

ResizableBox::ResizableBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(true);
  _geometry.setBounds(QRectF(rect()));
}

void ResizableBox::setBox(QRectF box) {
  _geometry.setRect(box);
  update();
}

void ResizableBox::setFrame(QRectF bounds, QTransform toWidget) {
  // From here on resizeEvent leaves the bounds alone, so the owner must call setFrame again when
  // the widget's size changes the mapping.
  _ownFrame = true;
  _toWidget = toWidget;
  _geometry.setBounds(bounds);
  update();
}

// The mapping must be invertible: for a singular matrix Qt returns the identity, and points would
// then pass through unmapped.
QPointF ResizableBox::toFrame(QPointF widgetPoint) const { return _toWidget.inverted().map(widgetPoint); }

void ResizableBox::resizeEvent(QResizeEvent*) {
  if (_ownFrame) return;
  _geometry.setBounds(QRectF(QPointF(0, 0), QSizeF(size())));
  update();
}

void ResizableBox::paintEvent(QPaintEvent*) {
  const QRectF r = _geometry.rect();
  if (r.isEmpty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Everything below is in frame coordinates, so a scaling `_toWidget` also scales the line widths
  // and the corner marks.
  p.setTransform(_toWidget);
  p.fillRect(r, QColor(0, 0, 0, 31));
  paintCropLines(p, r);
  // Set after paintCropLines, which leaves its own white pen on the painter.
  p.setPen(QPen(QColor::fromRgba(kBorderColor), 2));
  p.setBrush(Qt::NoBrush);
  // Moving the path in by 1, half the pen's width, keeps the 2-wide border within the box.
  p.drawRect(r.adjusted(1, 1, -1, -1));
  paintCornerMarks(p, r);
}

void ResizableBox::updateCursor(BoxGeometry::Handle handle) {
  using H = BoxGeometry::Handle;
  switch (handle) {
    case H::topLeft:
    case H::bottomRight: setCursor(Qt::SizeFDiagCursor); break;
    case H::topRight:
    case H::bottomLeft: setCursor(Qt::SizeBDiagCursor); break;
    case H::move: setCursor(Qt::SizeAllCursor); break;
    case H::none: unsetCursor(); break;
  }
}

void ResizableBox::mousePressEvent(QMouseEvent* event) {
  const QPointF at = toFrame(event->position());
  // The button is tested first, so another button never starts a drag. An ignored press goes on to
  // the parent widget.
  if (event->button() != Qt::LeftButton || !_geometry.begin(_geometry.hitTest(at), at)) {
    event->ignore();
    return;
  }
  event->accept();
}

void ResizableBox::mouseMoveEvent(QMouseEvent* event) {
  // Without a drag a move only refreshes the cursor; during one the cursor keeps the shape of the
  // handle that was grabbed.
  if (_geometry.dragging() == BoxGeometry::Handle::none) {
    updateCursor(_geometry.hitTest(toFrame(event->position())));
    return;
  }
  const QRectF before = _geometry.rect();
  const QRectF now = _geometry.update(toFrame(event->position()));
  // A move that leaves the box as it was, such as one pushing against the bounds, causes no
  // repaint and no report.
  if (now != before) {
    update();
    if (_onChanged) _onChanged(now);
  }
}

void ResizableBox::mouseReleaseEvent(QMouseEvent*) { _geometry.end(); }
