#pragma once

#include <functional>

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QVariantAnimation;

// One layer over the top-level window: the single overlay stack that the busy card, toasts,
// dialog frames, sheets and popup menus are shown in. A layer covers the whole window and
// takes every click and key meant for what lies under it; it is closed through its own handle
// (or by its content, or by a click on a dismissible barrier), never as "whatever is on top".
// Escape is the one exception: it closes the topmost layer of the window, without a result,
// when that layer allows it (a dismissible barrier, or closesOnEscape set by its opener).
class OverlayLayer : public QWidget {
  Q_OBJECT

 public:
  enum class Barrier {
    blocking,     // clicks outside the content do nothing
    dismissible,  // a click outside the content closes the layer without a result
  };

  OverlayLayer(QWidget* window, Barrier barrier, QWidget* content);
  ~OverlayLayer() override;

  QWidget* content() const { return _content; }
  bool isClosed() const { return _closed; }
  // Closes the layer once, handing `result` to whoever waits for it.
  void close(const QVariant& result = {});

  // Places the content within the layer's rectangle; called on every resize.
  void setContentPlacer(std::function<QRect(QSize layerSize)> placer);
  // The rectangle outside which a click counts as outside (the content's by default).
  void setHitArea(std::function<QRect()> hitArea);
  // Paints the barrier behind the content (nothing by default: fully transparent).
  void setBarrierPainter(std::function<void(QPainter&, const QRect&)> painter);
  // Runs `onTick(elapsed ms)` from 0 to `totalMs` at constant speed once the layer is shown.
  void animate(int totalMs, std::function<void(double elapsedMs)> onTick);
  // On close, the result is handed on at once, then the layer (taking no input any more) runs
  // `onTick(elapsed ms)` over `totalMs` before it goes.
  void setExitAnimation(int totalMs, std::function<void(double elapsedMs)> onTick);
  // Whether the entrance set by `animate` still runs.
  bool isAnimating() const;
  // Whether Escape closes the layer while it is the topmost one (dismissible barriers: yes).
  void setClosesOnEscape(bool closes) { _closesOnEscape = closes; }
  bool closesOnEscape() const { return _closesOnEscape; }
  // Where the keyboard focus goes when the layer opens (the content's first focusable child
  // by default).
  void setFocusTarget(QWidget* target) { _focusTarget = target; }
  // Whether the layer takes the keyboard focus when it opens (yes by default; a notice that
  // only shows something leaves it where the user is typing).
  void setTakesFocus(bool takes) { _takesFocus = takes; }
  // Only the content takes clicks: a press anywhere else goes on to what lies under the layer,
  // and closes a dismissible layer on its way (a notice never takes a click meant for what is
  // beside it).
  void setClickThrough(bool through);

  // The window property in which a host window names the height of its top strip, where a
  // press that no content takes moves the window (a frameless window has no other handle).
  static constexpr const char* windowDragStripProperty = "windowDragStripHeight";
  // Whether `at` (in `widget`'s coordinates) lies in its window's drag strip. Content that covers
  // the whole window leaves presses there, so the window stays movable under it.
  static bool inWindowDragStrip(const QWidget* widget, QPointF at);

  // The layer that holds `widget`, if any.
  static OverlayLayer* enclosing(const QWidget* widget);
  // The open layers of `window`, bottom first.
  static QList<OverlayLayer*> layersOf(const QWidget* window);

  // Shows the layer on top of the window and moves the keyboard focus into it.
  void open();

 signals:
  void closed(const QVariant& result);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void relayout();
  // Closes the window's topmost layer for an Escape press, if that layer allows it.
  static bool escapeTopmost(const QWidget* window);

  QPointer<QWidget> _window;
  Barrier _barrier;
  QPointer<QWidget> _content;
  QPointer<QWidget> _previousFocus;
  std::function<QRect(QSize)> _placer;
  std::function<QRect()> _hitArea;
  std::function<void(QPainter&, const QRect&)> _barrierPainter;
  QPointer<QVariantAnimation> _animation;
  QPointer<QWidget> _focusTarget;
  int _exitMs = 0;
  std::function<void(double)> _exitTick;
  bool _closesOnEscape = false;
  bool _takesFocus = true;
  bool _clickThrough = false;
  bool _closed = false;
};

// The caller's hold on one layer: closes exactly that layer (nothing when it is already gone).
// A handle made without a window (no context widget) is inert.
class OverlayHandle {
 public:
  OverlayHandle() = default;
  explicit OverlayHandle(OverlayLayer* layer) : _layer(layer) {}

  void close(const QVariant& result = {}) const;
  bool isOpen() const { return _layer && !_layer->isClosed(); }
  OverlayLayer* layer() const { return _layer; }

 private:
  QPointer<OverlayLayer> _layer;
};
