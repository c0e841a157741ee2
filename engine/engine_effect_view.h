#pragma once

#include <QColor>
#include <QWidget>

// The window's translucent layer: a view behind all content that fills the window with the
// window colour, at 80% opacity where a compositor blends it with what lies beneath, opaque where
// none does (translucent pixels would show as black there).
class EngineEffectView : public QWidget {
  Q_OBJECT

 public:
  // The effect view of `window`, created (behind every other child) on first use.
  static EngineEffectView* of(QWidget* window);

  void setColor(const QColor& color);
  QColor color() const { return _color; }
  // The colour actually painted (the compositor is looked up when the colour is set).
  QColor paintedColor() const;

  static QColor effectColor(const QColor& windowColor, bool composited);
  // True on Wayland, and on X11 while a compositing manager owns its selection.
  static bool compositorActive();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit EngineEffectView(QWidget* window);

  QColor _color;
  bool _composited = false;
};
