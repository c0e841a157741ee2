/*
 * Gives the timeline its horizontal offset, either as a stored number or from a scroll bar. Both
 * clamp a jump to their limits.
 */
#include "widgets/timeline/timeline_scroll.h"

#include <algorithm>
#include <cmath>

#include <QScrollBar>

void PlainTimelineScroll::jumpTo(double offset) {
  const double clamped = std::clamp(offset, 0.0, _max);
  // A jump that changes nothing emits nothing.
  if (clamped == _offset) return;
  _offset = clamped;
  emit scrolled();
}

void PlainTimelineScroll::setMaxOffset(double max) {
  _max = std::max(0.0, max);
  // Lowering the limit pulls the offset back and emits; raising it does neither.
  if (_offset > _max) jumpTo(_max);
}

ScrollBarTimelineScroll::ScrollBarTimelineScroll(QScrollBar* bar, QObject* parent)
    : TimelineScroll(parent), _bar(bar) {
  if (bar) connect(bar, &QScrollBar::valueChanged, this, &TimelineScroll::scrolled);
}

double ScrollBarTimelineScroll::offset() const { return _bar ? _bar->value() : 0; }

double ScrollBarTimelineScroll::minOffset() const { return _bar ? _bar->minimum() : 0; }

double ScrollBarTimelineScroll::maxOffset() const { return _bar ? _bar->maximum() : 0; }

void ScrollBarTimelineScroll::jumpTo(double offset) {
  // The bar holds whole pixels, so 100.6 becomes 101; its valueChanged then emits scrolled.
  if (_bar) _bar->setValue(static_cast<int>(std::lround(std::clamp(offset, minOffset(), maxOffset()))));
}
