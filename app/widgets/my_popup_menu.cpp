/*
 * Shows a popup menu over a window, animates it and reports the choice. openMenu wraps the panel
 * in an overlay layer, gives it a place, a blurred snapshot and progress callbacks, then opens it;
 * showMenu awaits that layer's closing and turns its result into an optional value. One progress
 * number drives the transition: the visible rectangle, the mask and the opacities are derived from
 * it whenever it or the size changes. An entry's choice travels through the panel's entryChosen
 * signal to the layer, which closes with the value before the entry's own callback runs.
 */
#include "widgets/my_popup_menu.h"

#include <algorithm>
#include <cmath>

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include "providers/theme_provider.h"
#include "widgets/blur.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/overlay_layer.h"
#include "widgets/squircle_border.h"

namespace {

constexpr int kListPadding = 6;
constexpr double kMenuBackdropSigma = 40;
constexpr double kClipRadius = 12;

// Maps t linearly onto 0 to 1 between begin and end and clamps outside them. An empty interval
// becomes a step at end, which avoids a division by zero.
double interval(double t, double begin, double end) {
  if (end <= begin) return t >= end ? 1 : 0;
  return std::clamp((t - begin) / (end - begin), 0.0, 1.0);
}

}  // namespace

namespace PopupMenuAnimation {

// One time step of the staggered opening. The last of n entries starts after n steps and fades for
// 1.5, so it ends at exactly 1; with 4 entries a step is 1 / 5.5, about 0.18.
double unit(int entryCount) { return 1.0 / (entryCount + 1.5); }

double opacity(double t) { return interval(t, 0, 1.0 / 3); }

double widthFactor(double t, int entryCount) { return interval(t, 0, unit(entryCount)); }

// Height grows for n steps while width takes one: with 4 entries the width is complete at about
// 0.18 and the height at about 0.73.
double heightFactor(double t, int entryCount) { return interval(t, 0, unit(entryCount) * entryCount); }

// Entries fade in from the top, each starting one step after the one before and overlapping it by
// half a step. With 4 entries, the first fades between about 0.18 and 0.45.
double entryOpacity(int index, int entryCount, double t) {
  const double u = unit(entryCount);
  const double start = (index + 1) * u;
  const double end = std::min(1.0, start + 1.5 * u);
  return interval(t, start, end);
}

double closingProgress(double v) { return interval(v, 0, 2.0 / 3); }

}  // namespace PopupMenuAnimation

MyPopupMenu::MyPopupMenu(QList<MyPopupMenuEntry*> entries, QVariant initialValue,
                         std::shared_ptr<const ShapeBorder> shape, std::optional<QColor> tintColor, QWidget* parent)
    : QWidget(parent),
      _entries(std::move(entries)),
      _initialValue(std::move(initialValue)),
      _shape(std::move(shape)),
      _tintColor(tintColor),
      _scroll(new QScrollArea(this)),
      _list(new QWidget) {
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  _scroll->setWidgetResizable(true);
  _scroll->setFocusPolicy(Qt::NoFocus);
  _scroll->viewport()->setAutoFillBackground(false);
  _scroll->setStyleSheet(QString());
  _list->setAttribute(Qt::WA_NoSystemBackground);
  _list->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(_list);
  column->setContentsMargins(0, kListPadding, 0, kListPadding);
  column->setSpacing(0);
  for (int i = 0; i < _entries.size(); ++i) {
    MyPopupMenuEntry* entry = _entries[i];
    // The entries belong to the column from here on and are destroyed with the menu.
    entry->setParent(_list);
    column->addWidget(entry);
    // A focused entry receives key presses itself, so the filter lets the menu take the arrows and
    // Escape first.
    entry->installEventFilter(this);
    // Every entry equal to the current choice is highlighted; the first one is scrolled to.
    const bool current = _initialValue.isValid() && entry->represents(_initialValue);
    entry->setHighlighted(current);
    // The test is on the optional, not the number, so a match at index 0 also counts as found.
    if (current && !_selectedIndex) _selectedIndex = i;
    // applyProgress fades the entry through this effect. A widget holds one graphics effect at a
    // time, so an entry must not set another on itself.
    entry->setGraphicsEffect(new QGraphicsOpacityEffect(entry));
    connect(entry, &MyPopupMenuEntry::chosen, this, [this, entry]() { emit entryChosen(entry); });
  }
  // Takes up spare height, so the entries stay at the top at their own heights.
  column->addStretch();
  _scroll->setWidget(_list);
  _scroll->viewport()->setAttribute(Qt::WA_NoSystemBackground);
  // QScrollArea::setWidget switches on background filling for the column, so the Window colour is
  // made transparent; otherwise the column would hide the surface drawn in paintEvent.
  QPalette transparent = _scroll->palette();
  transparent.setColor(QPalette::Window, Qt::transparent);
  _scroll->setPalette(transparent);
  _scroll->viewport()->setPalette(transparent);
}

double MyPopupMenu::menuWidthFor(double naturalWidth, double wholeWidth) {
  const auto stepped = [](double width) { return std::ceil(width / 56) * 56; };
  // A natural width of 150 gives 168. One of 300 steps to 336 and is cut to 280, unless wholeWidth
  // is also 300, which lifts the limit to 336.
  return std::clamp(stepped(naturalWidth), 112.0, std::max(280.0, stepped(wholeWidth)));
}

// Adds up the height of the constructor's column: padding at both ends and no spacing between
// entries. The two must change together. Entries that exceed the maximum height are reached by
// scrolling.
QSize MyPopupMenu::menuSize(QSizeF maximum) const {
  double natural = 0;
  double whole = 0;
  double height = 2 * kListPadding;
  for (const MyPopupMenuEntry* entry : _entries) {
    const QSize hint = entry->sizeHint();
    natural = std::max(natural, double(hint.width()));
    if (entry->property(kShownWhole).toBool()) whole = std::max(whole, double(hint.width()));
    height += hint.height();
  }
  const double width = std::min(menuWidthFor(natural, whole), maximum.width());
  return QSize(static_cast<int>(width), static_cast<int>(std::min(height, maximum.height())));
}

void MyPopupMenu::setProgress(double t) {
  _progress = t;
  applyProgress();
}

// The part unfolded so far, in the menu's coordinates. For a 280 by 400 menu with 4 entries at
// progress 0.1, the factors 0.55 and 0.1375 give 154 by 55; anchored right, it starts at x = 126.
QRect MyPopupMenu::visibleRect() const {
  const int n = static_cast<int>(_entries.size());
  const int vw = static_cast<int>(std::round(width() * PopupMenuAnimation::widthFactor(_progress, n)));
  const int vh = static_cast<int>(std::round(height() * PopupMenuAnimation::heightFactor(_progress, n)));
  return _anchoredRight ? QRect(width() - vw, 0, vw, vh) : QRect(0, 0, vw, vh);
}

void MyPopupMenu::applyProgress() {
  const int n = static_cast<int>(_entries.size());
  const double menuOpacity = PopupMenuAnimation::opacity(_progress);
  for (int i = 0; i < n; ++i) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(_entries[i]->graphicsEffect());
    if (!effect) continue;
    const double o = PopupMenuAnimation::entryOpacity(i, n, _progress) * menuOpacity;
    effect->setOpacity(o);
    // At full opacity the effect is switched off, so the entry paints directly instead of through
    // an offscreen pixmap.
    effect->setEnabled(o < 1);
  }
  // QRect::right() is the last column inside, hence the + 1 below. Anchored left with 154 of 280
  // visible, the content sits at x = -126 and slides in; anchored right, it stays at 0.
  const QRect visible = visibleRect();
  if (visible.width() < 1 || visible.height() < 1) {
    _scroll->hide();
  } else {
    // The content keeps its size and is aligned to the visible part's top-right corner.
    _scroll->setGeometry(visible.right() + 1 - width(), 0, width(), height());
    _scroll->show();
    if (visible == rect()) {
      clearMask();
    } else {
      // The mask cuts off the full-size content outside the unfolded part and keeps mouse input
      // from reaching it there.
      setMask(QRegion(visible));
    }
  }
  update();
}

// The visible part, the scroll area's geometry and the mask all depend on the size, so they are
// worked out again.
void MyPopupMenu::resizeEvent(QResizeEvent*) { applyProgress(); }

// Needs entries that are already laid out, which is why openMenu defers the call.
void MyPopupMenu::scrollToSelected() {
  if (!_selectedIndex) return;
  _scroll->ensureWidgetVisible(_entries[*_selectedIndex], 0, 0);
}

void MyPopupMenu::paintEvent(QPaintEvent*) {
  const QRect visible = visibleRect();
  if (visible.width() < 1 || visible.height() < 1) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  // The opacity set here covers the backdrop, fill, tint and border together; the entries are
  // child widgets and get the same factor in applyProgress.
  p.setOpacity(PopupMenuAnimation::opacity(_progress));
  QPainterPath clip;
  clip.addRoundedRect(QRectF(visible), kClipRadius, kClipRadius);
  p.setClipPath(clip);
  if (!_backdrop.isNull()) {
    // The blurred backdrop stays where it lies on the window.
    p.drawImage(QPointF(0, 0), _backdrop);
  }
  const SquircleBorder theirs(BorderSide{set.border, 2, BorderSide::Style::solid, BorderSide::strokeAlignInside},
                              BorderRadius::circular(12));
  // Binds to the given shape or to the local default without copying either, so the default has to
  // live until the end of the function.
  const ShapeBorder& shape = _shape ? *_shape : static_cast<const ShapeBorder&>(theirs);
  const QPainterPath surface = shape.getOuterPath(QRectF(visible));
  p.fillPath(surface, withOpacity(set.window, 0.8));
  if (_tintColor) p.fillPath(surface, withOpacity(*_tintColor, 0.05));
  shape.paint(p, QRectF(visible));
}

bool MyPopupMenu::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
      moveFocus(key->key() == Qt::Key_Down);
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      emit dismissed();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Handles the same keys while the menu itself has the focus and no entry's filter sees them.
void MyPopupMenu::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
    moveFocus(event->key() == Qt::Key_Down);
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    emit dismissed();
    return;
  }
  QWidget::keyPressEvent(event);
}

void MyPopupMenu::moveFocus(bool down) {
  QList<MyPopupMenuEntry*> focusable;
  for (MyPopupMenuEntry* entry : _entries) {
    // Disabled items have no focus policy and are skipped.
    if (entry->focusPolicy() & Qt::TabFocus) focusable.append(entry);
  }
  if (focusable.isEmpty()) return;
  // Gives -1 when the focus is on no entry; Down then starts at the first and Up at the last.
  const qsizetype current = focusable.indexOf(qobject_cast<MyPopupMenuEntry*>(focusWidget()));
  const qsizetype count = focusable.size();
  qsizetype next;
  if (current < 0) {
    next = down ? 0 : count - 1;
  } else {
    // Moving up adds count - 1 instead of subtracting 1, so the remainder is never negative: from
    // 0 of 3, (0 + 2) % 3 is 2, the last entry.
    next = (current + (down ? 1 : count - 1)) % count;
  }
  focusable[next]->setFocus(Qt::TabFocusReason);
  _scroll->ensureWidgetVisible(focusable[next], 0, 0);
}

OverlayLayer* openMenu(QWidget* context, QVariant initialValue, QList<MyPopupMenuEntry*> items,
                       RelativeRect position, std::shared_ptr<const ShapeBorder> shape,
                       std::optional<QColor> tintColor) {
  if (!context || items.isEmpty()) {
    // The items are handed over with the call and have no menu to own them yet, so they are
    // deleted here.
    qDeleteAll(items);
    return nullptr;
  }
  QWidget* window = context->window();
  auto* menu = new MyPopupMenu(items, initialValue, std::move(shape), tintColor);
  auto* layer = new OverlayLayer(window, OverlayLayer::Barrier::dismissible, menu);
  layer->setObjectName(QStringLiteral("popupMenuLayer"));
  // The same comparison as in getPositionForChild, so the menu unfolds from the edge that is lined
  // up with the button.
  menu->setAnchoredRight(position.left > position.right);
  const MyPopupMenuRouteLayout placement(position, {}, menu->selectedItemIndex(), QMarginsF());
  // Works from the overlay size passed in and holds its own copy of the placement, so it can be
  // called again for another size.
  const auto place = [menu, placement](QSize overlay) {
    const QSize size = menu->menuSize(placement.maximumSize(QSizeF(overlay)));
    const QPointF topLeft = placement.getPositionForChild(QSizeF(overlay), QSizeF(size));
    return QRect(topLeft.toPoint(), size);
  };
  layer->setContentPlacer(place);

  // What the menu covers, blurred (sigma 40, edges clamped), cut to the menu's place.
  const QRect menuRect = place(window->size());
  // Three sigmas, 120 pixels, of surroundings are grabbed as well, so the blur at the menu's edges
  // mixes in what really lies beyond them.
  const int margin = static_cast<int>(3 * kMenuBackdropSigma);
  const QRect area = menuRect.adjusted(-margin, -margin, margin, margin).intersected(window->rect());
  if (!area.isEmpty()) {
    // Grabbed before open(), so that the picture holds what lies beneath the menu.
    const QImage blurred = gaussianBlur(window->grab(area).toImage(), kMenuBackdropSigma);
    const qreal dpr = blurred.devicePixelRatio();
    // The image is in device pixels, so logical offsets are scaled: a menu 8 from the left edge of
    // the grabbed area starts at pixel 16 when the ratio is 2.
    QImage backdrop = blurred.copy(QRect((menuRect.topLeft() - area.topLeft()) * dpr, menuRect.size() * dpr));
    backdrop.setDevicePixelRatio(dpr);
    menu->setBackdrop(backdrop);
  }

  QObject::connect(menu, &MyPopupMenu::entryChosen, layer, [layer](MyPopupMenuEntry* entry) {
    const QVariant value = entry->value();
    auto* item = qobject_cast<MyPopupMenuItem*>(entry);
    // An entry without a valid value closes the menu like a dismissal, yet its onTap still runs.
    // The entry has to outlive close(), because runOnTap is called on it afterwards.
    layer->close(value.isValid() ? QVariant::fromValue(value) : QVariant());
    if (item) item->runOnTap();
  });
  QObject::connect(menu, &MyPopupMenu::dismissed, layer, [layer]() { layer->close(); });
  layer->setFocusTarget(menu);
  layer->animate(PopupMenuAnimation::kDurationMs, [menu](double elapsed) {
    menu->setProgress(elapsed / PopupMenuAnimation::kDurationMs);
  });
  // Progress runs from 1 down to 0 and is then stretched: at 200 of 300 ms, 1/3 becomes 0.5, and
  // during the first 100 ms the menu stays complete.
  layer->setExitAnimation(PopupMenuAnimation::kDurationMs, [menu](double elapsed) {
    menu->setProgress(PopupMenuAnimation::closingProgress(1 - elapsed / PopupMenuAnimation::kDurationMs));
  });
  layer->open();
  QPointer<MyPopupMenu> guard(menu);
  // A zero timer fires once control is back in the event loop, when the opened menu has had its
  // layout.
  QTimer::singleShot(0, menu, [guard]() {
    if (guard) guard->scrollToSelected();
  });
  return layer;
}

QCoro::Task<std::optional<QVariant>> showMenu(QWidget* context, double elevation, QVariant initialValue,
                                              QList<MyPopupMenuEntry*> items, RelativeRect position,
                                              std::optional<QColor> shadowColor,
                                              std::shared_ptr<const ShapeBorder> shape,
                                              std::optional<QColor> tintColor) {
  // The surface is clipped to its rounded corners, which hides an elevation shadow.
  Q_UNUSED(elevation);
  Q_UNUSED(shadowColor);
  OverlayLayer* layer = openMenu(context, std::move(initialValue), std::move(items), position, std::move(shape),
                                 tintColor);
  if (!layer) co_return std::nullopt;
  // Nothing may suspend between openMenu and this wait, or a closing in between would be missed.
  const QVariant result = co_await qCoro(layer, &OverlayLayer::closed);
  // The choice reaches the caller on the next turn of the event loop, after the item's own
  // onTap has run.
  QTimer turn;
  turn.setSingleShot(true);
  turn.start(0);
  co_await turn;
  // A dismissal and the choice of an entry without a value look the same to the caller.
  if (!result.isValid()) co_return std::nullopt;
  co_return result;
}
