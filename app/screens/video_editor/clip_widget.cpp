/*
 * Draws one clip's box on the timeline and turns mouse input on it into seeks and trims. setClip
 * takes the widths from the clip and placeAt turns a fractional position into whole-pixel
 * geometry; painting and hit testing then read the same rectangles. A left press seeks and
 * remembers which handle was hit, the first sideways movement starts the drag, and the release
 * ends it. The ClipDrag functions do the trimming on _state, and after each step the row lays its
 * boxes out again.
 */
#include "screens/video_editor/clip_widget.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/all_clip_widgets.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/timeline/timeline_math.h"

namespace PlaygroundUi {

namespace {

constexpr double kHandleTop = 8;
constexpr double kHandleHeight = 36;
constexpr double kHandleInset = 4;
constexpr double kStartHandleWidth = 4;
constexpr double kEndHandleWidth = 5;
constexpr double kHandleRadius = 10;

}  // namespace

ClipWidget::ClipWidget(VideoEditorProvider& provider, AllClipWidgets* row, QWidget* parent)
    : QWidget(parent), _provider(provider), _row(row) {
  setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(true);
  setFixedHeight(int(kHeight));
}

// A running drag freezes index, zoom and widths in _state, while the selection and the clip count
// are taken over even then. An index outside the clip list also leaves _state as it was.
void ClipWidget::setClip(int index, double pixelsPerSecond, int clipCount, bool isSelected) {
  const ClipDrag::BoxState before = _state;
  const bool wasSelected = _isSelected;
  _isSelected = isSelected;
  _clipCount = clipCount;
  if (!isDragging() && index >= 0 && index < _provider.clipsManager.size()) {
    _state.index = index;
    _state.pixelsPerSecond = pixelsPerSecond;
    ClipDrag::resetWidths(_state, _provider.clipsManager.at(index));
  }
  // The row is rebuilt on every playback tick: a box repaints only when its look changed.
  if (wasSelected != _isSelected || before.outerWidth != _state.outerWidth || before.innerWidth != _state.innerWidth) {
    update();
  }
}

// Widget geometry is in whole pixels, so the fraction cut off here is kept in _fraction and added
// back by the rectangles below. With left 10.4 and a width of 50, x is 10, _fraction is 0.4 and
// the widget spans 10 to 61, the ceiling of 60.4, so the last partial pixel is not clipped.
void ClipWidget::placeAt(double left) {
  const double x = std::floor(left);
  _fraction = left - x;
  const double right = left + std::max(_state.outerWidth, _state.innerWidth);
  const QRect geometry(int(x), 0, std::max(0, int(std::ceil(right)) - int(x)), int(kHeight));
  if (geometry != this->geometry()) setGeometry(geometry);
}

bool ClipWidget::showsHandles() const { return ClipDrag::showsHandles(_isSelected, _state.outerWidth); }

QRectF ClipWidget::frameRect() const { return QRectF(_fraction, 0, _state.outerWidth, kHeight); }

// The body hangs from the frame's right edge: with an outer width of 100 and an inner width of 80
// it starts 20 points in, and the frame shows through that gap.
QRectF ClipWidget::bodyRect() const {
  return QRectF(_fraction + _state.outerWidth - _state.innerWidth, 0, _state.innerWidth, kHeight);
}

QRectF ClipWidget::startHandleRect() const {
  return QRectF(bodyRect().left() + kHandleInset, kHandleTop, kStartHandleWidth, kHandleHeight);
}

// Measured back from the body's right edge: 4 of inset and 5 of width put the handle between right
// - 9 and right - 4.
QRectF ClipWidget::endHandleRect() const {
  return QRectF(bodyRect().right() - kHandleInset - kEndHandleWidth, kHandleTop, kEndHandleWidth, kHandleHeight);
}

void ClipWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  const QColor accent = QColor::fromRgba(kAccentColor);
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(accent, 0.4));
  p.drawRoundedRect(frameRect(), kRadius, kRadius);

  const QRectF body = bodyRect();
  p.setBrush(withOpacity(accent, 0.7));
  p.drawRoundedRect(body, kRadius, kRadius);
  // The border lies inside the body.
  const double line = _isSelected ? 2 : 1;
  // A stroke is centred on its path, so the path is pulled in by half the line: 1 point for the
  // selected clip's line of 2, with the radius going from 12 to 11 to match. A body no wider than
  // the line gets no border.
  const QRectF inner = body.adjusted(line / 2, line / 2, -line / 2, -line / 2);
  if (inner.width() > 0) {
    p.setPen(QPen(_isSelected ? set.text : set.border, line));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(inner, kRadius - line / 2, kRadius - line / 2);
  }

  if (showsHandles()) {
    p.setPen(Qt::NoPen);
    p.setBrush(set.text);
    for (const QRectF& handle : {startHandleRect(), endHandleRect()}) {
      // The radius is capped at half the handle's width, 2 for the start and 2.5 for the end,
      // which gives round ends.
      const double radius = std::min(kHandleRadius, handle.width() / 2);
      p.drawRoundedRect(handle, radius, radius);
    }
  }
}

// Without a row, the x inside this widget is used as the timeline position.
void ClipWidget::_seekAt(const QPointF& position) {
  // The time under the pointer on the whole timeline, to the nearest millisecond.
  const double x = _row ? _row->contentX(this, position) : position.x();
  const ::Timeline::Duration time = ::Timeline::tapTime(x, 0, _provider.pixelsPerSecond);
  QCoro::Task<void> seeking = _provider.seek(time);
  runUnawaited(std::move(seeking));
  _provider.notify({QStringLiteral("veTimeline")});
}

void ClipWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const QPointF at = event->position();
  // Global coordinates keep the next difference right even if a drag step moves or resizes this
  // widget, which would shift local ones.
  _lastX = event->globalPosition().x();
  _pressed = Drag::none;
  if (showsHandles() && startHandleRect().contains(at)) {
    _pressed = Drag::start;
  } else if (showsHandles() && endHandleRect().contains(at)) {
    _pressed = Drag::end;
  }
  // A press anywhere on the track seeks; on the body it also shows the clip's crop.
  _seekAt(at);
  if (_pressed == Drag::none && bodyRect().contains(at)) _provider.notify({QStringLiteral("veCropArea")});
  event->accept();
}

void ClipWidget::mouseMoveEvent(QMouseEvent* event) {
  if (_pressed == Drag::none) {
    _updateCursor(event->position());
    return;
  }
  const double x = event->globalPosition().x();
  const double dx = x - _lastX;
  // Purely vertical movement returns before _drag is set, so a handle pressed and released without
  // sideways movement trims nothing.
  if (dx == 0) return;
  _lastX = x;
  if (_drag == Drag::none) {
    _drag = _pressed;
    if (_drag == Drag::start) {
      ClipDrag::startHandleDragStart(_provider, _state);
    } else {
      ClipDrag::endHandleDragStart(_provider, _state);
    }
  }
  if (_drag == Drag::start) {
    ClipDrag::startHandleDragStep(_provider, _state, dx);
  } else {
    ClipDrag::endHandleDragStep(_provider, _state, dx);
  }
  _stepped();
}

void ClipWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const Drag ended = _drag;
  // Cleared before the end functions run, so isDragging() is already false and a setClip during or
  // after them can take the clip's widths again.
  _drag = Drag::none;
  _pressed = Drag::none;
  if (ended == Drag::start) {
    ClipDrag::startHandleDragEnd(_provider, _state);
  } else if (ended == Drag::end) {
    ClipDrag::endHandleDragEnd(_provider, _state);
  }
  if (ended != Drag::none) _stepped();
  _updateCursor(event->position());
}

void ClipWidget::leaveEvent(QEvent*) {
  // While a press is held the resize cursor stays, even when the pointer leaves the box.
  if (_pressed == Drag::none) unsetCursor();
}

void ClipWidget::_stepped() {
  if (_row) _row->layoutBoxes();
  update();
}

void ClipWidget::_updateCursor(const QPointF& position) {
  // Column resize for the start, left-right resize for the end.
  Qt::CursorShape shape = Qt::ArrowCursor;
  if (showsHandles() && startHandleRect().contains(position)) {
    shape = Qt::SplitHCursor;
  } else if (showsHandles() && endHandleRect().contains(position)) {
    shape = Qt::SizeHorCursor;
  }
  if (shape == Qt::ArrowCursor) {
    // WA_SetCursor tells whether this widget has a cursor of its own; checking it avoids setting
    // the same cursor again on each mouse move.
    if (testAttribute(Qt::WA_SetCursor)) unsetCursor();
  } else if (!testAttribute(Qt::WA_SetCursor) || cursor().shape() != shape) {
    setCursor(shape);
  }
}

}  // namespace PlaygroundUi
