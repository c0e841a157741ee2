#pragma once

#include <functional>

#include <QRectF>
#include <QTransform>
#include <QWidget>

#include "widgets/box_geometry.h"

// A box the user moves by dragging inside it and resizes by its four corners, kept inside the
// widget's own area (its bounds) by BoxGeometry. Drawn as a crop area: a translucent dark fill, a
// blue border, a rule-of-thirds grid and white corner marks. Reports every change.
class ResizableBox : public QWidget {
  Q_OBJECT

 public:
  explicit ResizableBox(QWidget* parent = nullptr);

  BoxGeometry& geometryRules() { return _geometry; }
  QRectF box() const { return _geometry.rect(); }
  // A box in the widget's coordinates, pulled inside its area.
  void setBox(QRectF box);
  void setKeepRatio(bool keep) { _geometry.setKeepRatio(keep); }
  void setOnChanged(std::function<void(QRectF)> onChanged) { _onChanged = std::move(onChanged); }
  // The box lives in a frame of its own: `bounds` in frame coordinates, drawn through `toWidget`
  // (a picture turned and mirrored under it); pointer positions are mapped back. Without it the
  // frame is the widget's own area.
  void setFrame(QRectF bounds, QTransform toWidget);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void updateCursor(BoxGeometry::Handle handle);

  QPointF toFrame(QPointF widgetPoint) const;

  BoxGeometry _geometry;
  bool _ownFrame = false;
  QTransform _toWidget;
  std::function<void(QRectF)> _onChanged;
};

// Paints the rule-of-thirds grid over `rect`: white 1-point lines at a third and two thirds.
void paintCropLines(class QPainter& painter, const QRectF& rect);
// Paints the white corner marks of a crop box at `rect`: 10 points, 8 inward, 4-point edges.
void paintCornerMarks(class QPainter& painter, const QRectF& rect);
