#pragma once

#include <memory>
#include <optional>

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "widgets/my_popup_menu_route_layout.h"

class MyPopupMenuEntry;
class OverlayLayer;
class QScrollArea;
class ShapeBorder;

// The timeline of a menu's transition (t from 0 to 1 while opening) with n entries.
namespace PopupMenuAnimation {

inline constexpr int kDurationMs = 300;

double unit(int entryCount);
double opacity(double t);
double widthFactor(double t, int entryCount);
double heightFactor(double t, int entryCount);
double entryOpacity(int index, int entryCount, double t);
// Closing runs the opening backwards over the first two thirds of the timeline: `v` goes from
// 1 to 0 at constant speed, the menu stays whole while v > 2/3.
double closingProgress(double v);

}  // namespace PopupMenuAnimation

// The menu's panel: the entries in a scrolling column over a blurred, translucent surface.
class MyPopupMenu : public QWidget {
  Q_OBJECT

 public:
  MyPopupMenu(QList<MyPopupMenuEntry*> entries, QVariant initialValue, std::shared_ptr<const ShapeBorder> shape,
              std::optional<QColor> tintColor, QWidget* parent = nullptr);

  // Natural entry width rounded up to a multiple of 56, at least 112 and at most 280; at most
  // `wholeWidth` rounded the same way when that is more (an entry that must not be cut).
  static double menuWidthFor(double naturalWidth, double wholeWidth = 0);
  // An entry with this property set to true is never cut by the 280 limit: a line that
  // explains a choice is read whole (only the window's room still limits it).
  static constexpr const char* kShownWhole = "menuEntryShownWhole";

  const QList<MyPopupMenuEntry*>& entries() const { return _entries; }
  std::optional<int> selectedItemIndex() const { return _selectedIndex; }
  // The size the menu takes within `maximum`.
  QSize menuSize(QSizeF maximum) const;
  // The transition's state: `t` of the opening timeline; whether the menu is anchored to the
  // right (it then unfolds leftwards).
  void setProgress(double t);
  void setAnchoredRight(bool right) { _anchoredRight = right; }
  void setBackdrop(QImage backdrop) { _backdrop = std::move(backdrop); }
  void scrollToSelected();

 signals:
  void entryChosen(MyPopupMenuEntry* entry);
  void dismissed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QRect visibleRect() const;
  void applyProgress();
  void moveFocus(bool down);

  QList<MyPopupMenuEntry*> _entries;
  QVariant _initialValue;
  std::optional<int> _selectedIndex;
  std::shared_ptr<const ShapeBorder> _shape;
  std::optional<QColor> _tintColor;
  QScrollArea* _scroll;
  QWidget* _list;
  QImage _backdrop;
  double _progress = 1;
  bool _anchoredRight = false;
};

// Opens a menu of `items` at `position` (the button's rectangle in the window) and completes with
// the chosen entry's value, or with none when it closes without a choice. `shape` null: the
// theme's squircle of radius 12 with a 2-wide `border` line.
QCoro::Task<std::optional<QVariant>> showMenu(QWidget* context, double elevation, QVariant initialValue,
                                              QList<MyPopupMenuEntry*> items, RelativeRect position,
                                              std::optional<QColor> shadowColor = std::nullopt,
                                              std::shared_ptr<const ShapeBorder> shape = nullptr,
                                              std::optional<QColor> tintColor = std::nullopt);

// Opens the menu without waiting; the layer (nullptr without a context or entries).
OverlayLayer* openMenu(QWidget* context, QVariant initialValue, QList<MyPopupMenuEntry*> items,
                       RelativeRect position, std::shared_ptr<const ShapeBorder> shape,
                       std::optional<QColor> tintColor);
