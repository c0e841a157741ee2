/*
 * Works out where a menu goes inside an overlay and how large it may be. The anchor is kept as
 * distances from the overlay's four edges. getPositionForChild lines the menu up with the anchor,
 * picks the free piece of the overlay nearest to it and shifts the menu to fit there. The caller
 * should first limit the menu with maximumSize, since the fitting moves it but never shrinks it.
 */
#include "widgets/my_popup_menu_route_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QLineF>

// Right and bottom are measured from the far edges: a 40 by 40 rectangle at (300, 100) in a 400 by
// 600 container becomes left 300, top 100, right 60, bottom 460.
RelativeRect RelativeRect::fromRect(const QRectF& rect, QSizeF container) {
  return {rect.left(), rect.top(), container.width() - rect.right(), container.height() - rect.bottom()};
}

// The inverse of fromRect when given the same container size.
QRectF RelativeRect::toRect(QSizeF container) const {
  return QRectF(QPointF(left, top), QPointF(container.width() - right, container.height() - bottom));
}

MyPopupMenuRouteLayout::MyPopupMenuRouteLayout(RelativeRect position, std::vector<std::optional<QSizeF>> itemSizes,
                                               std::optional<int> selectedItemIndex, QMarginsF safeAreaInsets,
                                               std::vector<QRectF> avoidBounds)
    : _position(position),
      _itemSizes(std::move(itemSizes)),
      _selectedItemIndex(selectedItemIndex),
      _safeAreaInsets(safeAreaInsets),
      _avoidBounds(std::move(avoidBounds)) {}

QSizeF MyPopupMenuRouteLayout::maximumSize(QSizeF overlaySize) const {
  // Padding and insets come off both sides; a tiny overlay gives 0 instead of a negative size.
  return QSizeF(std::max(0.0, overlaySize.width() - 2 * kScreenPadding - _safeAreaInsets.left() - _safeAreaInsets.right()),
                std::max(0.0, overlaySize.height() - 2 * kScreenPadding - _safeAreaInsets.top() - _safeAreaInsets.bottom()));
}

QPointF MyPopupMenuRouteLayout::getPositionForChild(QSizeF size, QSizeF childSize) const {
  // The menu opens at the button's own top; the current choice does not move it.
  const double y = _position.top;
  double x;
  // With equal distances the left edges line up. For left 300 and right 60 in a width of 400, a
  // menu 168 wide starts at 172 and ends at 340, the button's right edge.
  if (_position.left > _position.right) {
    // Nearer the right edge: right edges line up.
    x = size.width() - _position.right - childSize.width();
  } else {
    x = _position.left;
  }
  const QPointF wanted(x, y);
  const QRectF button = _position.toRect(size);
  // Without areas to avoid, the whole overlay is the only piece.
  const std::vector<QRectF> screens = subScreensInBounds(QRectF(QPointF(0, 0), size), _avoidBounds);
  const QRectF screen = closestScreen(screens, button.center());
  return fitInsideScreen(screen, childSize, wanted);
}

QRectF MyPopupMenuRouteLayout::closestScreen(const std::vector<QRectF>& screens, QPointF point) const {
  // Gives a null rectangle when no piece is left.
  QRectF closest = screens.empty() ? QRectF() : screens.front();
  double best = std::numeric_limits<double>::infinity();
  for (const QRectF& screen : screens) {
    const double distance = QLineF(screen.center(), point).length();
    // The strict comparison keeps the earlier piece when two are equally near.
    if (distance < best) {
      best = distance;
      closest = screen;
    }
  }
  return closest;
}

QPointF MyPopupMenuRouteLayout::fitInsideScreen(const QRectF& screen, QSizeF childSize, QPointF wanted) const {
  double x = wanted.x();
  double y = wanted.y();
  const QMarginsF& inset = _safeAreaInsets;
  // Just one side is corrected, so the child must already fit the width. In a piece ending at 400,
  // a right limit of 400 less padding and inset pulls an overrunning child back until its right
  // edge meets it.
  if (x < screen.left() + kScreenPadding + inset.left()) {
    x = screen.left() + kScreenPadding + inset.left();
  } else if (x + childSize.width() > screen.right() - kScreenPadding - inset.right()) {
    x = screen.right() - childSize.width() - kScreenPadding - inset.right();
  }
  if (y < screen.top() + kScreenPadding + inset.top()) {
    y = kScreenPadding + inset.top();
  } else if (y + childSize.height() > screen.bottom() - kScreenPadding - inset.bottom()) {
    y = screen.bottom() - childSize.height() - kScreenPadding - inset.bottom();
  }
  return QPointF(x, y);
}

bool MyPopupMenuRouteLayout::shouldRelayout(const MyPopupMenuRouteLayout& old) const {
  // Any differing input asks for a new layout; a new constructor input needs its own comparison
  // here.
  return _position != old._position || _selectedItemIndex != old._selectedItemIndex ||
         _itemSizes != old._itemSizes || _safeAreaInsets != old._safeAreaInsets ||
         _avoidBounds != old._avoidBounds;
}

std::vector<QRectF> MyPopupMenuRouteLayout::subScreensInBounds(const QRectF& bounds,
                                                               const std::vector<QRectF>& avoidBounds) {
  // Each feature cuts the pieces left by the ones before it, so the list can grow, shrink or end
  // up empty.
  std::vector<QRectF> screens{bounds};
  for (const QRectF& feature : avoidBounds) {
    std::vector<QRectF> split;
    for (const QRectF& screen : screens) {
      // The feature must span the piece's full height. In an 800 by 600 area, one from x 390 to
      // 410 leaves two pieces 390 wide, starting at 0 and 410.
      if (screen.top() >= feature.top() && screen.bottom() <= feature.bottom()) {
        // A vertical feature: what lies left and right of it.
        if (screen.left() < feature.left())
          split.emplace_back(screen.left(), screen.top(), feature.left() - screen.left(), screen.height());
        if (screen.right() > feature.right())
          split.emplace_back(feature.right(), screen.top(), screen.right() - feature.right(), screen.height());
      } else if (screen.left() >= feature.left() && screen.right() <= feature.right()) {
        // A horizontal feature: what lies above and below it.
        if (screen.top() < feature.top())
          split.emplace_back(screen.left(), screen.top(), screen.width(), feature.top() - screen.top());
        if (screen.bottom() > feature.bottom())
          split.emplace_back(screen.left(), feature.bottom(), screen.width(), screen.bottom() - feature.bottom());
      } else {
        // A feature that spans the piece in neither direction does not divide it, so the piece
        // stays whole.
        split.push_back(screen);
      }
    }
    screens = std::move(split);
  }
  return screens;
}
