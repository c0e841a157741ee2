/*
 * Flows items into lines of a given width. One routine, doLayout, serves both the measuring pass
 * (heightForWidth) and the placing pass (setGeometry), so the two agree on where lines break.
 * After placing, the owner widget's minimum height is set to the wrapped height, up or down.
 * addChipBox puts the layout into an expanding widget for use inside a row.
 */
#include "screens/video/wrap_layout.h"

#include <algorithm>

#include <QBoxLayout>
#include <QString>
#include <QWidget>

WrapLayout::WrapLayout(int spacing, QWidget* parent) : QLayout(parent), _gap(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

// QLayout leaves deleting the items to the subclass; the widgets they hold belong to their parent.
WrapLayout::~WrapLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { _items.append(item); }

int WrapLayout::count() const { return static_cast<int>(_items.size()); }

QLayoutItem* WrapLayout::itemAt(int index) const { return index >= 0 && index < _items.size() ? _items.at(index) : nullptr; }

QLayoutItem* WrapLayout::takeAt(int index) {
  return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

Qt::Orientations WrapLayout::expandingDirections() const { return {}; }

bool WrapLayout::hasHeightForWidth() const { return true; }

int WrapLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), true); }

// Only as wide as the widest single item, since every other item can move to another line.
QSize WrapLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : _items) size = size.expandedTo(item->minimumSize());
  return size;
}

QSize WrapLayout::sizeHint() const {
  // One line as the natural size; heightForWidth gives the wrapped height.
  int width = 0;
  int height = 0;
  for (const QLayoutItem* item : _items) {
    const QSize hint = item->sizeHint();
    // The gap counts only once some width precedes the item: hints of 30 and 40 with a gap of 8
    // give 78.
    width += hint.width() + (width > 0 ? _gap : 0);
    height = std::max(height, hint.height());
  }
  return QSize(width, height);
}

void WrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const int height = doLayout(rect, false);
  // Containers that do not ask for height-for-width still make room for every line.
  QWidget* owner = parentWidget();
  const QMargins margins = contentsMargins();
  if (owner && owner->minimumHeight() != height + margins.top() + margins.bottom()) {
    owner->setMinimumHeight(height + margins.top() + margins.bottom());
  }
}

int WrapLayout::doLayout(const QRect& rect, bool testOnly) const {
  int x = rect.x();
  int y = rect.y();
  int lineHeight = 0;
  for (QLayoutItem* item : _items) {
    const QSize hint = item->sizeHint();
    // The first item of a line is placed even when it is too wide, which avoids an empty line
    // above it. QRect::right() is one less than x + width, hence the + 1: in a box 100 wide, two
    // items of 46 with a gap of 8 end at exactly 100 and share a line.
    if (x > rect.x() && x + hint.width() > rect.right() + 1) {
      x = rect.x();
      y += lineHeight + _gap;
      lineHeight = 0;
    }
    if (!testOnly) item->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + _gap;
    lineHeight = std::max(lineHeight, hint.height());
  }
  return y + lineHeight - rect.y();
}

WrapLayout* addChipBox(QBoxLayout* row, const QString& objectName) {
  auto* chips = new QWidget;
  chips->setObjectName(objectName);
  auto* wrap = new WrapLayout(8, chips);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  chips->setSizePolicy(policy);
  row->addWidget(chips, 1);
  return wrap;
}
