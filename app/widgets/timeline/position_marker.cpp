/*
 * Places, paints and hit-tests one vertical line on the timeline. The model's zoom and the time
 * give boxLeft(); placeAt() moves the widget to the whole pixel below it, and boxRect() adds the
 * lost fraction back for painting and pointer tests. Nothing here listens to the model, so the
 * owner has to call placeAt() again after a zoom or playhead change. Deleting goes through the
 * model, which decides whether the marker really goes.
 */
#include "widgets/timeline/position_marker.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "providers/theme_provider.h"
#include "widgets/icons.h"
#include "widgets/timeline/timeline_model.h"

PositionMarker::PositionMarker(TimelineModel* model, std::optional<Timeline::Duration> markerTime, QWidget* parent)
    : QWidget(parent), _model(model), _markerTime(markerTime) {
  setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(true);
  const double height = model ? model->config().markerLineHeight : 156;
  setFixedSize(int(kMargin + kButtonSize + 4), int(height));
  // The playhead lets pointer events through to what lies beneath it, so it gets no hover and no
  // delete button.
  if (isPlayhead()) setAttribute(Qt::WA_TransparentForMouseEvents);
  placeAt();
}

double PositionMarker::boxLeft() const {
  if (!_model) return 0;
  const Timeline::Duration time = _markerTime.value_or(_model->playhead());
  return Timeline::markerLeft(time, _model->pixelsPerSecond());
}

// kMargin is whole, so this floor drops the same fraction that boxRect() restores. At 1 s and zoom
// 20 boxLeft() is 17.5: the widget moves to 9 and the box starts at 8.5 inside it.
void PositionMarker::placeAt() { move(int(std::floor(boxLeft() - kMargin)), y()); }

QRectF PositionMarker::boxRect() const {
  // The widget sits on whole pixels; the box keeps the fraction of its left edge.
  const double fraction = boxLeft() - std::floor(boxLeft());
  return QRectF(kMargin + fraction, 0, kBoxWidth, height());
}

QRectF PositionMarker::deleteButtonRect() const {
  const QRectF box = boxRect();
  const bool bottom = _model && _model->config().deleteButtonPlace == TimelineConfig::DeleteButtonPlace::belowBottom10;
  const double top = bottom ? height() - 10 - kButtonSize : 35;
  return QRectF(box.left() - 8, top, kButtonSize, kButtonSize);
}

void PositionMarker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = boxRect();
  const Fh& set = ThemeProvider::of(this);
  const double lineWidth = isPlayhead() ? 1.5 : 1.0;
  const QColor color = isPlayhead() ? set.text : QColor::fromRgba(kMarkerColor);
  p.fillRect(QRectF(box.center().x() - lineWidth / 2, 0, lineWidth, height()), color);
  if (_hovered && !isPlayhead()) {
    const QRectF button = deleteButtonRect();
    QPainterPath shape;
    shape.addRoundedRect(button, 4, 4);
    p.fillPath(shape, QColor::fromRgba(kMarkerColor));
    IconFont::paint(p, button, Icon::code(59799), 16, Qt::white);
  }
}

void PositionMarker::setHovered(bool hovered) {
  // Mouse tracking sends many moves; only a real change repaints.
  if (_hovered == hovered) return;
  _hovered = hovered;
  update();
}

void PositionMarker::enterEvent(QEnterEvent* event) {
  // The button area counts only while already hovered, so a pointer that arrives over the hidden
  // button does not reveal it.
  setHovered(boxRect().contains(event->position()) || (_hovered && deleteButtonRect().contains(event->position())));
}

void PositionMarker::mouseMoveEvent(QMouseEvent* event) {
  // The pointer counts as over the marker on its box, and on the button once it shows.
  setHovered(boxRect().contains(event->position()) || (_hovered && deleteButtonRect().contains(event->position())));
  if (!_hovered) event->ignore();
}

void PositionMarker::leaveEvent(QEvent*) { setHovered(false); }

void PositionMarker::mousePressEvent(QMouseEvent* event) {
  // Other presses are ignored so that the parent can handle them, for example to seek.
  if (_hovered && _markerTime && _model && deleteButtonRect().contains(event->position())) {
    _model->deleteMarkerPressed(*_markerTime);
    return;
  }
  event->ignore();
}
