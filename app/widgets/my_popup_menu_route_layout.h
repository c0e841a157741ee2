#pragma once

#include <optional>
#include <vector>

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// A rectangle given as its distances from the four edges of the area around it.
struct RelativeRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  static RelativeRect fromRect(const QRectF& rect, QSizeF container);
  QRectF toRect(QSizeF container) const;
  bool operator==(const RelativeRect&) const = default;
};

// Where a popup menu goes: anchored at the button's top, its left edge on the button's left edge
// (or its right edge on the button's right edge when the button is nearer the right), kept 8
// (plus the safe-area insets) inside the sub-screen nearest to the button.
class MyPopupMenuRouteLayout {
 public:
  static constexpr double kScreenPadding = 8;

  MyPopupMenuRouteLayout(RelativeRect position, std::vector<std::optional<QSizeF>> itemSizes,
                         std::optional<int> selectedItemIndex, QMarginsF safeAreaInsets,
                         std::vector<QRectF> avoidBounds = {});

  // The largest menu: the overlay shrunk by 8 on every side and by the insets.
  QSizeF maximumSize(QSizeF overlaySize) const;
  // The menu's top-left corner for a menu of `childSize` in an overlay of `size`.
  QPointF getPositionForChild(QSizeF size, QSizeF childSize) const;
  bool shouldRelayout(const MyPopupMenuRouteLayout& oldDelegate) const;

  // The parts of `bounds` that the display features leave (the whole of it without features).
  static std::vector<QRectF> subScreensInBounds(const QRectF& bounds, const std::vector<QRectF>& avoidBounds);

  const RelativeRect& position() const { return _position; }

 private:
  QRectF closestScreen(const std::vector<QRectF>& screens, QPointF point) const;
  QPointF fitInsideScreen(const QRectF& screen, QSizeF childSize, QPointF wantedPosition) const;

  RelativeRect _position;
  std::vector<std::optional<QSizeF>> _itemSizes;
  std::optional<int> _selectedItemIndex;
  QMarginsF _safeAreaInsets;
  std::vector<QRectF> _avoidBounds;
};
