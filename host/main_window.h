#pragma once

#include <optional>

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "engine/engine_window_chrome.h"
#include "host/window_button.h"

class EnginePluginRegistry;
class EngineViewController;

// The program's one window: frameless and translucent, its content clipped to rounded corners,
// with its own window buttons in a title strip that also drags the window. The buttons stay above
// everything the App shows in the window (pages, sheets, dialogs, menus), as a system title bar
// would. It stays hidden until the App shows it through the window-management plug-in.
class MainWindow : public QWidget, public EngineWindowChrome {
  Q_OBJECT

 public:
  static constexpr int cornerRadius = 12;
  static constexpr int titleBarHeight = 28;

  explicit MainWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
  ~MainWindow() override;

  // The window set-up: engine view controller as content, rounded clip, button placement, zoom
  // disabled, native plug-ins registered.
  void setUp();

  EngineViewController* engineViewController() const { return _controller; }
  QWidget* titleBar() const { return _titleBar; }
  // Null when the window has no such button.
  WindowButton* windowButton(WindowButton::Kind kind) const;

  void setWindowButtonsVisible(bool visible) override;
  void setBackgroundColor(const QColor& color) override;
  QColor backgroundColor() const { return _backgroundColor; }

  // Pins a button at `left`, `top` of the title strip; a missing button is skipped.
  void placeWindowButton(WindowButton::Kind kind, double left, double top);
  static void registerNativePlugins(EnginePluginRegistry* registry);

  // Keeps the window hidden until the App has asked for it to be shown.
  void setVisible(bool visible) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void childEvent(QChildEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void updateClip();
  void layoutTitleBar();
  void updateTitleBarMask();
  // Puts the title strip back above the window's other children (a new or raised overlay).
  void keepTitleBarOnTop();

  EngineViewController* _controller = nullptr;
  QWidget* _titleBar = nullptr;
  QColor _backgroundColor;
  // Set while the window is dragged by hand (where the platform cannot move it itself).
  std::optional<QPoint> _dragOffset;
};
