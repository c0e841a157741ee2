/*
 * Covers a window with a child widget that holds one piece of content and settles where clicks,
 * keys and focus go while it is there. The stack is not stored anywhere: open() raises the layer
 * within the window's child list, and layersOf() reads the order back from that list. An event
 * filter on the window keeps the layer at the window's size and catches stray Escape presses.
 * close() and the destructor share _closed, so closed() is emitted once per layer. A closed layer
 * deletes itself later, after its exit animation if it has one.
 */
#include "widgets/overlay_layer.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVariantAnimation>

OverlayLayer::OverlayLayer(QWidget* window, Barrier barrier, QWidget* content)
    : QWidget(window),
      _window(window),
      _barrier(barrier),
      _content(content),
      _closesOnEscape(barrier == Barrier::dismissible) {
  setAttribute(Qt::WA_NoSystemBackground);
  // The layer must be able to hold the focus itself: open() falls back to it when the content
  // offers no focusable child, and Escape then still arrives in keyPressEvent().
  setFocusPolicy(Qt::StrongFocus);
  setObjectName(QStringLiteral("overlayLayer"));
  if (_content) _content->setParent(this);
  // Centres the content at its size hint, cut down to the layer. In an 800 by 600 layer a hint of
  // 300 by 200 lands at (250, 200); a hint 1000 wide is cut to 800 and starts at x 0.
  _placer = [this](QSize size) {
    if (!_content) return QRect();
    const QSize hint = _content->sizeHint().boundedTo(size);
    return QRect(QPoint((size.width() - hint.width()) / 2, (size.height() - hint.height()) / 2), hint);
  };
  if (_window) {
    _window->installEventFilter(this);
    setGeometry(_window->rect());
  }
  hide();
}

OverlayLayer::~OverlayLayer() {
  if (_clickThrough) qApp->removeEventFilter(this);
  // Whoever still waits (a dialog's or a sheet's caller) learns that the layer is gone.
  if (!_closed) {
    // Set before the signal, so a slot that calls close() from here returns at once.
    _closed = true;
    emit closed(QVariant());
  }
}

void OverlayLayer::setContentPlacer(std::function<QRect(QSize)> placer) {
  _placer = std::move(placer);
  relayout();
}

void OverlayLayer::setHitArea(std::function<QRect()> hitArea) { _hitArea = std::move(hitArea); }

void OverlayLayer::setClickThrough(bool through) {
  if (_clickThrough == through) return;
  _clickThrough = through;
  // With the mask from relayout(), presses beside the content no longer reach this widget at all,
  // so the dismissing press has to be seen by a filter on the whole application.
  if (through) {
    qApp->installEventFilter(this);
  } else {
    qApp->removeEventFilter(this);
    // relayout() only sets a mask and never removes one, so the old mask has to go here.
    clearMask();
  }
  relayout();
}

void OverlayLayer::setBarrierPainter(std::function<void(QPainter&, const QRect&)> painter) {
  _barrierPainter = std::move(painter);
  update();
}

void OverlayLayer::animate(int totalMs, std::function<void(double)> onTick) {
  if (_animation) _animation->stop();
  // Puts the content into its first frame at once, so it is not seen in its final state before the
  // animation starts.
  onTick(0);
  auto* animation = new QVariantAnimation(this);
  animation->setStartValue(0.0);
  animation->setEndValue(double(totalMs));
  animation->setDuration(totalMs);
  animation->setEasingCurve(QEasingCurve::Linear);
  connect(animation, &QVariantAnimation::valueChanged, this,
          [onTick](const QVariant& value) { onTick(value.toDouble()); });
  connect(animation, &QVariantAnimation::finished, this, [onTick, totalMs]() { onTick(totalMs); });
  // The animation deletes itself when it stops; the QPointer then turns null, which isAnimating(),
  // open() and close() test for.
  _animation = animation;
  // For a layer not yet visible the start is left to open(), so no part of the entrance runs
  // unseen.
  if (isVisible()) animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void OverlayLayer::setExitAnimation(int totalMs, std::function<void(double)> onTick) {
  _exitMs = totalMs;
  _exitTick = std::move(onTick);
}

void OverlayLayer::open() {
  if (!_window || _closed) return;
  relayout();
  // Read before anything here moves the focus, because close() gives the keyboard back to this
  // widget.
  if (_takesFocus) _previousFocus = QApplication::focusWidget();
  raise();
  show();
  if (_content) _content->show();
  if (_takesFocus) {
    QWidget* firstFocus = _focusTarget;
    if (!firstFocus && _content) {
      // findChildren() does not return the content itself, so content that wants the focus for
      // itself has to be named through setFocusTarget().
      for (QWidget* child : _content->findChildren<QWidget*>()) {
        if (child->isVisibleTo(this) && child->focusPolicy() & Qt::TabFocus) {
          firstFocus = child;
          break;
        }
      }
    }
    if (firstFocus) {
      firstFocus->setFocus(Qt::PopupFocusReason);
    } else {
      setFocus(Qt::PopupFocusReason);
    }
  }
  if (_animation && _animation->state() == QAbstractAnimation::Stopped) {
    _animation->start(QAbstractAnimation::DeleteWhenStopped);
  }
}

bool OverlayLayer::isAnimating() const { return _animation && _animation->state() == QAbstractAnimation::Running; }

void OverlayLayer::close(const QVariant& result) {
  if (_closed) return;
  // Set first, so a second close() from a slot or an animation callback does nothing and the
  // result goes out once.
  _closed = true;
  if (_clickThrough) qApp->removeEventFilter(this);
  // An entrance still running would otherwise keep calling its tick while the exit runs.
  if (_animation) _animation->stop();
  // Give the keyboard back to where it was, unless it has moved on to another layer.
  QWidget* focus = QApplication::focusWidget();
  // Worked out before the focus is cleared or the layer hidden, since both change which widget has
  // the focus.
  const bool focusInside = focus && OverlayLayer::enclosing(focus) == this;
  if (_exitMs > 0 && _exitTick && isVisible()) {
    // Fades out in place: no more input, the result is handed on now.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (focus && focusInside) focus->clearFocus();
    if (_previousFocus && (focusInside || !focus)) _previousFocus->setFocus(Qt::PopupFocusReason);
    auto* exit = new QVariantAnimation(this);
    exit->setStartValue(0.0);
    exit->setEndValue(double(_exitMs));
    exit->setDuration(_exitMs);
    auto tick = _exitTick;
    connect(exit, &QVariantAnimation::valueChanged, this, [tick](const QVariant& v) { tick(v.toDouble()); });
    // The layer stays visible until the animation ends, but layersOf() already leaves it out, so
    // Escape goes to the next layer below in the meantime.
    connect(exit, &QVariantAnimation::finished, this, [this]() {
      hide();
      deleteLater();
    });
    exit->start(QAbstractAnimation::DeleteWhenStopped);
    emit closed(result);
    return;
  }
  // Hidden before the focus is restored: hiding a focused widget makes Qt pass the focus on, which
  // would undo a restore made earlier.
  hide();
  if (_previousFocus && (focusInside || !focus)) _previousFocus->setFocus(Qt::PopupFocusReason);
  emit closed(result);
  // Deletion waits for the event loop, because close() is also called from this layer's own event
  // handlers, which are still running.
  deleteLater();
}

bool OverlayLayer::inWindowDragStrip(const QWidget* widget, QPointF at) {
  const QWidget* window = widget ? widget->window() : nullptr;
  if (!window) return false;
  // An unset property reads as 0, so a window that names no strip has none. With a height of 40, y
  // 39 is inside and y 40 is not.
  const int height = window->property(windowDragStripProperty).toInt();
  const QPointF inWindow = widget->mapTo(window, at);
  return inWindow.y() >= 0 && inWindow.y() < height && inWindow.x() >= 0 && inWindow.x() < window->width();
}

OverlayLayer* OverlayLayer::enclosing(const QWidget* widget) {
  // The walk starts at the widget itself, so a layer encloses itself; close() relies on this when
  // the layer holds the focus.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* layer = qobject_cast<OverlayLayer*>(const_cast<QWidget*>(w))) return layer;
  }
  return nullptr;
}

QList<OverlayLayer*> OverlayLayer::layersOf(const QWidget* window) {
  QList<OverlayLayer*> layers;
  if (!window) return layers;
  // Qt keeps child widgets in stacking order and raise() moves one to the end of the list, so the
  // last entry is the topmost layer.
  for (QObject* child : window->children()) {
    auto* layer = qobject_cast<OverlayLayer*>(child);
    if (layer && !layer->isClosed()) layers.append(layer);
  }
  return layers;
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event) {
  // A press outside a click-through layer's content closes it (when dismissible) and goes on.
  if (_clickThrough && event->type() == QEvent::MouseButtonPress && !_closed && isVisible() &&
      _barrier == Barrier::dismissible) {
    // The application filter sees presses meant for other widgets too, so the position is taken
    // from the global one and not from the receiver's.
    const QPoint at = mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    const QRect hit = _hitArea ? _hitArea() : (_content ? _content->geometry() : QRect());
    if (!hit.contains(at)) close();
    return false;
  }
  if (watched == _window && event->type() == QEvent::Resize) {
    setGeometry(_window->rect());
    relayout();
  }
  // An Escape that nothing on the page took (the focus was outside every layer) reaches the
  // window; it still belongs to the topmost layer. Only that layer's filter answers.
  if (watched == _window && event->type() == QEvent::KeyPress && !_closed) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QList<OverlayLayer*> layers = layersOf(_window);
    if (key->key() == Qt::Key_Escape && !layers.isEmpty() && layers.last() == this) {
      escapeTopmost(_window);
      // The key counts as taken even when the topmost layer does not close on Escape, so the
      // window never acts on it under a blocking layer.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void OverlayLayer::relayout() {
  if (_window) setGeometry(_window->rect());
  if (_content && _placer) _content->setGeometry(_placer(size()));
  // Qt takes an empty region as no mask, which would make the whole layer catch clicks again; a
  // single pixel stands in while the content has no area. The content must be placed first, as the
  // mask is cut from its geometry.
  if (_clickThrough) setMask(_content && !_content->geometry().isEmpty() ? QRegion(_content->geometry()) : QRegion(0, 0, 1, 1));
}

void OverlayLayer::paintEvent(QPaintEvent*) {
  if (!_barrierPainter) return;
  QPainter p(this);
  if (_window && _window->testAttribute(Qt::WA_TranslucentBackground)) {
    // The window has rounded corners: keep the barrier inside them.
    QPainterPath corners;
    corners.addRoundedRect(QRectF(rect()), 12, 12);
    p.setClipPath(corners);
  }
  _barrierPainter(p, rect());
}

void OverlayLayer::mousePressEvent(QMouseEvent* event) {
  if (_barrier != Barrier::dismissible) {
    // A press goes on to parents only, never to what lies under the layer: the window itself
    // takes what it uses (its top strip moves it, as on the pages).
    event->ignore();
    return;
  }
  event->accept();
  // A press that the content's own widgets ignored also climbs up to here, with its position in
  // layer coordinates, so it is checked against the hit area before closing.
  const QRect hit = _hitArea ? _hitArea() : (_content ? _content->geometry() : QRect());
  if (!hit.contains(event->position().toPoint())) close();
}

void OverlayLayer::mouseReleaseEvent(QMouseEvent* event) {
  // Follows the same rule as the press, so a press left to the window is not followed by a release
  // that stops here.
  if (_barrier != Barrier::dismissible) {
    event->ignore();
    return;
  }
  event->accept();
}

void OverlayLayer::mouseDoubleClickEvent(QMouseEvent* event) {
  if (_barrier != Barrier::dismissible) {
    event->ignore();
    return;
  }
  event->accept();
}

// Accepted so that scrolling the content leaves alone does not climb to the window.
void OverlayLayer::wheelEvent(QWheelEvent* event) { event->accept(); }

void OverlayLayer::keyPressEvent(QKeyEvent* event) {
  event->accept();
  // The layer with the focus need not be the topmost one, so the choice of which to close is left
  // to escapeTopmost().
  if (event->key() == Qt::Key_Escape && !_closed) escapeTopmost(_window);
}

bool OverlayLayer::escapeTopmost(const QWidget* window) {
  // A blocking layer on top (a busy card) keeps Escape from the dialog under it.
  const QList<OverlayLayer*> layers = layersOf(window);
  if (layers.isEmpty() || !layers.last()->_closesOnEscape) return false;
  layers.last()->close();
  return true;
}

bool OverlayLayer::focusNextPrevChild(bool next) {
  // Tab stays inside the layer: its focusable children in order, wrapping around.
  QList<QWidget*> chain;
  for (QWidget* child : findChildren<QWidget*>()) {
    if (child->isVisibleTo(this) && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) {
      chain.append(child);
    }
  }
  // Reports the key as handled even with nothing to focus; otherwise Qt would look for the next
  // widget outside the layer.
  if (chain.isEmpty()) return true;
  const qsizetype current = chain.indexOf(QApplication::focusWidget());
  const qsizetype count = chain.size();
  // Going back adds count - 1 instead of subtracting 1, which keeps the remainder from turning
  // negative. With three children, back from 0 gives (0 + 2) % 3 = 2 and forward from 2 gives 0. A
  // focus outside the chain starts at the first child.
  const qsizetype target = current < 0 ? 0 : (current + (next ? 1 : count - 1)) % count;
  chain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void OverlayHandle::close(const QVariant& result) const {
  if (_layer) _layer->close(result);
}
