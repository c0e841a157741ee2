/*
 * Paints a widget through a pixmap that is faded, shifted and scaled, or directly when nothing is
 * to change. set stores the three values and asks for new bounds and a repaint; draw then reads
 * them.
 */
#include "widgets/entrance_effect.h"

#include <QPainter>

EntranceEffect::EntranceEffect(QObject* parent) : QGraphicsEffect(parent) {}

void EntranceEffect::set(double opacity, QPointF offset, double scale) {
  if (opacity == _opacity && offset == _offset && scale == _scale) return;
  _opacity = opacity;
  _offset = offset;
  _scale = scale;
  updateBoundingRect();
  update();
}

QRectF EntranceEffect::boundingRectFor(const QRectF& rect) const {
  // The unshifted rectangle stays included, so the bounds cover both the resting place and the
  // shifted one.
  return rect.united(rect.translated(_offset));
}

void EntranceEffect::draw(QPainter* painter) {
  if (_opacity <= 0 || _scale <= 0) return;
  if (_opacity >= 1 && _offset.isNull() && _scale == 1) {
    drawSource(painter);
    return;
  }
  QPoint origin;
  const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
  if (pixmap.isNull()) return;
  const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
  painter->save();
  painter->setOpacity(painter->opacity() * _opacity);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  const QPointF centre = source.center() + _offset;
  // With a centre of (50, 20), an offset of (0, 10) and scale 0.5, the corner (0, 0) lands at (25,
  // 20).
  painter->translate(centre);
  painter->scale(_scale, _scale);
  painter->translate(-source.center());
  painter->drawPixmap(origin, pixmap);
  painter->restore();
}
