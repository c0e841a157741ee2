#pragma once

#include <optional>

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include "widgets/timeline/timeline_math.h"

class TimelineModel;

// The playhead or one marker: a vertical line centred in a 5-wide box at its time. While the
// pointer is over a marker, its orange delete button shows beside the line. The widget is wider
// than the box so the button can stand outside it; placeAt() puts the box where the time is.
class PositionMarker : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kBoxWidth = 5;
  static constexpr QRgb kMarkerColor = 0xFFDC8647;

  // `markerTime` absent: the playhead.
  PositionMarker(TimelineModel* model, std::optional<Timeline::Duration> markerTime, QWidget* parent = nullptr);

  bool isPlayhead() const { return !_markerTime; }
  std::optional<Timeline::Duration> markerTime() const { return _markerTime; }
  bool isHovered() const { return _hovered; }
  // Where the delete button stands, in this widget's coordinates.
  QRectF deleteButtonRect() const;
  // The box's left edge in the content: the time's x minus 2.5.
  double boxLeft() const;
  // Moves the widget so its box sits at the time (the playhead follows the model).
  void placeAt();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  static constexpr double kMargin = 8;  // room left of the box for the button
  static constexpr double kButtonSize = 20;

  QRectF boxRect() const;
  void setHovered(bool hovered);

  QPointer<TimelineModel> _model;
  std::optional<Timeline::Duration> _markerTime;
  bool _hovered = false;
};
