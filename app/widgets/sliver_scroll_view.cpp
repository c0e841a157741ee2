/*
 * Stacks a shrinking bar and a column of widgets in the viewport and places them by hand, without
 * a Qt layout. Scrolling, resizing, new content and layout requests from children all end in
 * relayout(), which measures the entries, sets the scroll range, positions everything for the
 * current offset and then tells the lazy widgets what is in view. Some of these steps can trigger
 * relayout() again, so nested calls are noted in a flag and handled by a further pass.
 */
#include "widgets/sliver_scroll_view.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QScrollBar>

#include "widgets/my_sliver_navigation_bar.h"

SliverScrollView::SliverScrollView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  verticalScrollBar()->setSingleStep(20);
  // Children whose size hint changes post a LayoutRequest to the viewport, their parent;
  // eventFilter needs this to see it.
  viewport()->installEventFilter(this);
}

void SliverScrollView::setNavigationBar(MySliverNavigationBar* bar) {
  _bar = bar;
  if (bar) {
    bar->setParent(viewport());
    // setParent hides a widget, so it has to be shown again.
    bar->show();
  }
  relayout();
}

void SliverScrollView::setEntries(std::vector<Entry> entries) {
  _entries = std::move(entries);
  for (const Entry& entry : _entries) {
    if (!entry.widget) continue;
    // Widgets already in the viewport are not reparented, which would hide them for a moment.
    if (entry.widget->parentWidget() != viewport()) entry.widget->setParent(viewport());
    entry.widget->show();
  }
  relayout();
}

int SliverScrollView::scrollOffset() const { return verticalScrollBar()->value(); }

void SliverScrollView::setScrollOffset(int offset) { verticalScrollBar()->setValue(offset); }

int SliverScrollView::maxScrollOffset() const { return verticalScrollBar()->maximum(); }

SliverScrollView* SliverScrollView::enclosing(const QWidget* widget) {
  for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* view = qobject_cast<SliverScrollView*>(w)) return view;
  }
  return nullptr;
}

int SliverScrollView::widgetHeight(QWidget* widget, int width) {
  const int hint = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
  // A widget without a size hint takes its minimum; fixed heights are kept.
  return std::max(0, std::clamp(hint, widget->minimumHeight(), widget->maximumHeight()));
}

void SliverScrollView::relayout() {
  if (_laying) {
    // Changing the scroll range or the size of a child can lead back here; the running pass
    // finishes first.
    _relayoutAgain = true;
    return;
  }
  _laying = true;
  // At most four passes run, so a layout that keeps changing itself cannot loop forever.
  int passes = 0;
  do {
    _relayoutAgain = false;
    const int w = viewport()->width();
    const int h = viewport()->height();

    // Sizes first: the scroll range follows the content.
    struct Slot {
      int top = 0;  // natural top of the widget in content coordinates
      int left = 0;
      int width = 0;
      int height = 0;
    };
    std::vector<Slot> placements;
    placements.reserve(_entries.size());
    const int barMax = _bar ? static_cast<int>(std::round(_bar->maxExtent())) : 0;
    // Entries start below the bar's full height, whatever its height now. With a bar of 100, an
    // entry 50 high with padding 10 above and 5 below has its top at 110, and the next begins at
    // 165.
    int y = barMax;
    for (const Entry& entry : _entries) {
      Slot place;
      place.left = static_cast<int>(std::round(entry.padding.left()));
      place.width = std::max(0, w - place.left - static_cast<int>(std::round(entry.padding.right())));
      place.top = y + static_cast<int>(std::round(entry.padding.top()));
      place.height = entry.widget ? widgetHeight(entry.widget, place.width) : 0;
      y = place.top + place.height + static_cast<int>(std::round(entry.padding.bottom()));
      placements.push_back(place);
    }
    _contentHeight = y;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(1, h));
    bar->setRange(0, std::max(0, _contentHeight - h));
    // Read after setRange, which pulls the value back when the content has become shorter.
    const int offset = bar->value();

    _pinnedBottom = 0;
    if (_bar) {
      const double shrink = std::clamp<double>(offset, 0, _bar->maxExtent());
      _bar->setShrinkOffset(shrink);
      _bar->setGeometry(0, 0, w, static_cast<int>(std::round(_bar->extentAt(shrink))));
      _pinnedBottom = _bar->height();
    }
    for (std::size_t i = 0; i < _entries.size(); ++i) {
      const Entry& entry = _entries[i];
      const Slot& place = placements[i];
      if (!entry.widget) continue;
      int top = place.top - offset;
      if (entry.pinned) {
        // A pinned entry whose scrolled top would be -20 under a bar ending at 50 stays at 50; if
        // it is 30 high, the next pinned entry stops at 80.
        top = std::max(top, _pinnedBottom);
        _pinnedBottom = top + place.height;
      }
      entry.widget->setGeometry(place.left, top, place.width, place.height);
    }
    // The pinned parts lie over what scrolls under them, the bar over everything.
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
      // Going backwards raises the first pinned entry last, so earlier ones lie over later ones.
      if (it->pinned && it->widget) it->widget->raise();
    }
    if (_bar) _bar->raise();
    for (const Entry& entry : _entries) {
      if (auto* listener = dynamic_cast<SliverViewportListener*>(entry.widget)) {
        const int top = entry.widget->y();
        // The range is not cut to the widget: at y = -150 in a viewport 600 high it is 150 to 750,
        // and at y = 300 it starts at -300.
        listener->visibleRangeChanged(-top, h - top);
      }
    }
  } while (_relayoutAgain && ++passes < 4);
  _laying = false;
}

void SliverScrollView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  relayout();
}

// Shifting the viewport by the delta would not do, since pinned parts stay and the bar changes
// height.
void SliverScrollView::scrollContentsBy(int, int) { relayout(); }

bool SliverScrollView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport() && event->type() == QEvent::LayoutRequest) relayout();
  return QAbstractScrollArea::eventFilter(watched, event);
}
