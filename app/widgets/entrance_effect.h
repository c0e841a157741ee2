#pragma once

#include <QGraphicsEffect>
#include <QPointF>

// Draws a widget faded, shifted and scaled about its centre: the entrance of cards, toasts,
// dialog frames and full-window pages. At opacity 1, no shift and scale 1 it draws unchanged.
class EntranceEffect : public QGraphicsEffect {
  Q_OBJECT

 public:
  explicit EntranceEffect(QObject* parent = nullptr);

  double opacity() const { return _opacity; }
  QPointF offset() const { return _offset; }
  double scale() const { return _scale; }
  void set(double opacity, QPointF offset, double scale);

  QRectF boundingRectFor(const QRectF& rect) const override;

 protected:
  void draw(QPainter* painter) override;

 private:
  double _opacity = 1;
  QPointF _offset;
  double _scale = 1;
};
