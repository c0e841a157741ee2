#include "widgets/box_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

bool isLeft(BoxGeometry::Handle h) {
  return h == BoxGeometry::Handle::topLeft || h == BoxGeometry::Handle::bottomLeft;
}
bool isTop(BoxGeometry::Handle h) { return h == BoxGeometry::Handle::topLeft || h == BoxGeometry::Handle::topRight; }

}  // namespace

BoxGeometry::BoxGeometry(QRectF bounds, QRectF rect, QSizeF minimum) : _bounds(bounds), _minimum(minimum) {
  setRect(rect);
}

void BoxGeometry::setBounds(QRectF bounds) {
  _bounds = bounds;
  setRect(_rect);
}

void BoxGeometry::setRect(QRectF rect) {
  rect = rect.normalized();
  if (_bounds.isEmpty()) {
    _rect = rect;
    return;
  }
  // Grown to the minimum (never beyond the bounds), shrunk to the bounds, then moved inside.
  double w = std::min(std::max(rect.width(), _minimum.width()), _bounds.width());
  double h = std::min(std::max(rect.height(), _minimum.height()), _bounds.height());
  double x = std::clamp(rect.left(), _bounds.left(), _bounds.right() - w);
  double y = std::clamp(rect.top(), _bounds.top(), _bounds.bottom() - h);
  _rect = QRectF(x, y, w, h);
}

BoxGeometry::Handle BoxGeometry::hitTest(QPointF point) const {
  const double half = kHandleArea / 2;
  const auto near = [&](QPointF corner) {
    return std::abs(point.x() - corner.x()) <= half && std::abs(point.y() - corner.y()) <= half;
  };
  if (near(_rect.topLeft())) return Handle::topLeft;
  if (near(_rect.topRight())) return Handle::topRight;
  if (near(_rect.bottomLeft())) return Handle::bottomLeft;
  if (near(_rect.bottomRight())) return Handle::bottomRight;
  if (!_rect.contains(point)) return Handle::none;
  // The white corner marks lie up to 18 inside the corners: a press on one resizes too. At most
  // a third of each side, so that a small box can still be moved.
  const double reachX = std::min(kCornerMarkReach, _rect.width() / 3);
  const double reachY = std::min(kCornerMarkReach, _rect.height() / 3);
  const bool left = point.x() <= _rect.left() + reachX;
  const bool right = point.x() >= _rect.right() - reachX;
  const bool top = point.y() <= _rect.top() + reachY;
  const bool bottom = point.y() >= _rect.bottom() - reachY;
  if (top && left) return Handle::topLeft;
  if (top && right) return Handle::topRight;
  if (bottom && left) return Handle::bottomLeft;
  if (bottom && right) return Handle::bottomRight;
  return Handle::move;
}

bool BoxGeometry::begin(Handle handle, QPointF point) {
  if (handle == Handle::none) return false;
  _handle = handle;
  _startPoint = point;
  _startRect = _rect;
  return true;
}

QRectF BoxGeometry::update(QPointF point) {
  const QPointF delta = point - _startPoint;
  if (_handle == Handle::move) {
    _rect = moved(_startRect, delta, _bounds);
  } else if (_handle != Handle::none) {
    std::optional<double> ratio;
    if (_keepRatio && _startRect.height() > 0) ratio = _startRect.width() / _startRect.height();
    _rect = resized(_startRect, _handle, delta, _bounds, _minimum, ratio);
  }
  return _rect;
}

void BoxGeometry::end() { _handle = Handle::none; }

QRectF BoxGeometry::moved(const QRectF& start, QPointF delta, const QRectF& bounds) {
  QRectF r = start.translated(delta);
  r.moveLeft(std::clamp(r.left(), bounds.left(), std::max(bounds.left(), bounds.right() - r.width())));
  r.moveTop(std::clamp(r.top(), bounds.top(), std::max(bounds.top(), bounds.bottom() - r.height())));
  return r;
}

QRectF BoxGeometry::resized(const QRectF& start, Handle corner, QPointF delta, const QRectF& bounds, QSizeF minimum,
                            std::optional<double> ratio) {
  const bool left = isLeft(corner);
  const bool top = isTop(corner);
  // The opposite corner stays; the room runs from it to the bounds on the dragged side.
  const double anchorX = left ? start.right() : start.left();
  const double anchorY = top ? start.bottom() : start.top();
  const double roomW = left ? anchorX - bounds.left() : bounds.right() - anchorX;
  const double roomH = top ? anchorY - bounds.top() : bounds.bottom() - anchorY;
  // Dragging past the anchor never mirrors: the size only shrinks to the minimum.
  double w = start.width() + (left ? -delta.x() : delta.x());
  double h = start.height() + (top ? -delta.y() : delta.y());
  if (ratio && *ratio > 0) {
    const double r = *ratio;
    // The axis that moved further (relative to the box) leads; the other follows the ratio.
    const double byWidth = w;
    const double byHeight = h * r;
    w = std::abs(byWidth - start.width()) >= std::abs(byHeight - start.width()) ? byWidth : byHeight;
    const double minW = std::max(minimum.width(), minimum.height() * r);
    const double maxW = std::min(roomW, roomH * r);
    w = std::clamp(w, std::min(minW, maxW), maxW);
    h = w / r;
  } else {
    w = std::clamp(w, std::min(minimum.width(), roomW), roomW);
    h = std::clamp(h, std::min(minimum.height(), roomH), roomH);
  }
  const double x = left ? anchorX - w : anchorX;
  const double y = top ? anchorY - h : anchorY;
  return QRectF(x, y, w, h);
}
