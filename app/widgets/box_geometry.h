#pragma once

#include <optional>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The rules of a movable, resizable box inside a bounding rectangle, free of any widget: the box
// never leaves the bounds, never gets smaller than the minimum, is resized only by its four
// corners (the opposite corner stays put), never turns inside out, and keeps its width-to-height
// ratio while resized when asked to. A drag is begun on a handle, updated with the pointer and
// ended; every update answers the new rectangle.
class BoxGeometry {
 public:
  enum class Handle { none, move, topLeft, topRight, bottomLeft, bottomRight };

  static constexpr double kHandleArea = 18;  // touch area of a corner, centred on it
  // How far inside the box a corner's white mark reaches (8 inward plus its 10): pressed there,
  // the corner resizes too.
  static constexpr double kCornerMarkReach = 18;

  explicit BoxGeometry(QRectF bounds = {}, QRectF rect = {}, QSizeF minimum = QSizeF(15, 15));

  QRectF bounds() const { return _bounds; }
  QRectF rect() const { return _rect; }
  QSizeF minimum() const { return _minimum; }
  bool keepsRatio() const { return _keepRatio; }

  // A new bounding rectangle; the box is pulled inside it.
  void setBounds(QRectF bounds);
  // A new box, pulled inside the bounds (moved first, then shrunk) and grown to the minimum.
  void setRect(QRectF rect);
  // Resizing keeps the box's current ratio while on (taken when a corner drag begins).
  void setKeepRatio(bool keep) { _keepRatio = keep; }

  // The corner under `point` (corners win over the inside), the inside, or nothing.
  Handle hitTest(QPointF point) const;

  // A drag of `handle` from `point`; false (and nothing started) for Handle::none.
  bool begin(Handle handle, QPointF point);
  // The pointer at `point`: the box follows the drag within the rules; answers the new box.
  QRectF update(QPointF point);
  void end();
  Handle dragging() const { return _handle; }

  // The rules as pure functions.
  static QRectF moved(const QRectF& start, QPointF delta, const QRectF& bounds);
  static QRectF resized(const QRectF& start, Handle corner, QPointF delta, const QRectF& bounds, QSizeF minimum,
                        std::optional<double> ratio);

 private:
  QRectF _bounds;
  QRectF _rect;
  QSizeF _minimum;
  bool _keepRatio = false;
  Handle _handle = Handle::none;
  QPointF _startPoint;
  QRectF _startRect;
};
