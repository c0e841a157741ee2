#pragma once

#include <vector>

#include <QAbstractScrollArea>
#include <QMarginsF>
#include <QPointer>

#include "widgets/my_sliver_navigation_bar.h"

// A widget in a SliverScrollView that builds its content lazily: it is told which part of it
// the viewport shows after every layout.
class SliverViewportListener {
 public:
  virtual ~SliverViewportListener() = default;
  // The rows from `top` to `bottom` of the widget (its own coordinates) are in view.
  virtual void visibleRangeChanged(int top, int bottom) = 0;
};

// One scrolling area made of a collapsing header and a column of entries, the stand-in for a
// scroll view of slivers. The navigation bar is pinned at the top and its height follows the
// scroll offset; a pinned entry scrolls up until it meets the bottom of the pinned part above it
// and stays there; every other entry scrolls. The pinned parts are drawn over the others (the
// bar on top). Entries are laid out at their height for the width (or their size hint).
class SliverScrollView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  struct Entry {
    QWidget* widget = nullptr;  // null: the padding alone (a gap)
    QMarginsF padding{};
    bool pinned = false;
  };

  // Content within this distance of the viewport counts as in view for lazily built content.
  static constexpr int kCacheExtent = 250;

  explicit SliverScrollView(QWidget* parent = nullptr);

  // The widgets become children of the viewport; the caller keeps deciding their life.
  void setNavigationBar(MySliverNavigationBar* bar);
  MySliverNavigationBar* navigationBar() const { return _bar; }
  void setEntries(std::vector<Entry> entries);
  const std::vector<Entry>& entries() const { return _entries; }

  int scrollOffset() const;
  void setScrollOffset(int offset);
  int maxScrollOffset() const;
  int contentHeight() const { return _contentHeight; }
  // The viewport line under the pinned parts (the bar and any pinned entry at the top).
  int pinnedBottom() const { return _pinnedBottom; }

  // Lays everything out now (also done on every scroll, resize and size change of an entry).
  void relayout();

  static SliverScrollView* enclosing(const QWidget* widget);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static int widgetHeight(QWidget* widget, int width);

  QPointer<MySliverNavigationBar> _bar;
  std::vector<Entry> _entries;
  int _contentHeight = 0;
  int _pinnedBottom = 0;
  bool _laying = false;
  bool _relayoutAgain = false;
};
