#include "host/main_window.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWindow>

#include "engine/engine_plugin_registry.h"
#include "engine/engine_view_controller.h"
#include "engine/window_manager_plugin.h"
#include "ostrel/ostrel_plugin.h"

MainWindow::MainWindow(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags | Qt::Window | Qt::FramelessWindowHint), _backgroundColor(palette().color(QPalette::Window)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowTitle("Tervik");
  resize(810, 620);

  // The title strip: the buttons' superview. Its mask covers only the buttons, so clicks elsewhere
  // in the strip reach the App's content beneath it.
  _titleBar = new QWidget(this);
  _titleBar->setObjectName("titleBar");
  new WindowButton(WindowButton::Kind::close, _titleBar);
  new WindowButton(WindowButton::Kind::minimise, _titleBar);
  new WindowButton(WindowButton::Kind::zoom, _titleBar);
  connect(windowButton(WindowButton::Kind::close), &QAbstractButton::clicked, this, &QWidget::close);
  connect(windowButton(WindowButton::Kind::minimise), &QAbstractButton::clicked, this, &QWidget::showMinimized);
  // Named for the App's content that covers the whole window (a picture, a sheet's backdrop): it
  // leaves presses in the strip to the window, which moves by them.
  setProperty("windowDragStripHeight", titleBarHeight);
}

MainWindow::~MainWindow() = default;

// Everything the App shows goes into the window as a child that comes on top (its view, then every
// overlay layer, colour panel or toast it opens, each raised as it shows): the title strip goes
// back above it each time, so the window buttons are never covered.
void MainWindow::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  QObject* child = event->child();
  if (event->added() && child->isWidgetType() && child != _titleBar) {
    child->installEventFilter(this);
    keepTitleBarOnTop();
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ZOrderChange && watched != _titleBar && watched->parent() == this) {
    keepTitleBarOnTop();
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::keepTitleBarOnTop() {
  // Null while the constructor makes the strip itself.
  if (_titleBar) _titleBar->raise();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // This is the program's one window: its close ends the program even while some other top-level
  // window (a popup, a view's native window) is still open and would keep Qt's last-window rule
  // from firing.
  if (event->isAccepted() && QGuiApplication::quitOnLastWindowClosed()) QCoreApplication::quit();
}

void MainWindow::setUp() {
  _controller = new EngineViewController(this);
  const QRect frame = geometry();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_controller->view());

  updateClip();
  setGeometry(frame);
  layoutTitleBar();
  update();

  _titleBar->raise();
  placeWindowButton(WindowButton::Kind::close, 15, 8);
  placeWindowButton(WindowButton::Kind::minimise, 35, 8);
  placeWindowButton(WindowButton::Kind::zoom, 55, 8);
  if (WindowButton* zoom = windowButton(WindowButton::Kind::zoom)) {
    zoom->setEnabled(false);
  }
  registerNativePlugins(_controller);
}

WindowButton* MainWindow::windowButton(WindowButton::Kind kind) const {
  for (WindowButton* button : _titleBar->findChildren<WindowButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (button->kind() == kind) {
      return button;
    }
  }
  return nullptr;
}

void MainWindow::placeWindowButton(WindowButton::Kind kind, double left, double top) {
  WindowButton* button = windowButton(kind);
  if (!button) {
    return;
  }
  button->move(qRound(left), qRound(top));
  updateTitleBarMask();
}

void MainWindow::registerNativePlugins(EnginePluginRegistry* registry) {
  // Services that Qt gives the App in-process keep a named entry, so the order stays the same.
  registry->registrarForPlugin("AudioPlayerPlugin");
  registry->registrarForPlugin("AppUpdaterPlugin");
  registry->registrarForPlugin("FileDropPlugin");
  registry->registrarForPlugin("DeviceInfoPlugin");
  OstrelPlugin::registerWith(registry->registrarForPlugin("OstrelPlugin"));
  registry->registrarForPlugin("VideoPlayerPlugin");
  // The translucent layer is served on the window-management channel.
  registry->registrarForPlugin("WindowUtilitiesPlugin");
  registry->registrarForPlugin("AppInfoPlugin");
  registry->registrarForPlugin("AppFoldersPlugin");
  registry->registrarForPlugin("ScreenInfoPlugin");
  registry->registrarForPlugin("SqlitePlugin");
  registry->registrarForPlugin("UrlOpenerPlugin");
  WindowManagerPlugin::registerWith(registry->registrarForPlugin("WindowManagerPlugin"));
}

void MainWindow::setWindowButtonsVisible(bool visible) {
  _titleBar->setVisible(visible);
}

void MainWindow::setBackgroundColor(const QColor& color) {
  _backgroundColor = color;
  update();
}

void MainWindow::setVisible(bool visible) {
  if (visible && !WindowManagerPlugin::isShowRequested(this)) {
    return;
  }
  QWidget::setVisible(visible);
}

void MainWindow::paintEvent(QPaintEvent* event) {
  Q_UNUSED(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  painter.fillPath(shape, _backgroundColor);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutTitleBar();
  updateClip();
}

void MainWindow::layoutTitleBar() {
  _titleBar->setGeometry(0, 0, width(), titleBarHeight);
}

void MainWindow::updateClip() {
  // The mask clips every child too, including the App's translucent background.
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void MainWindow::updateTitleBarMask() {
  QRegion buttons;
  for (WindowButton* button : _titleBar->findChildren<WindowButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    buttons += button->geometry();
  }
  _titleBar->setMask(buttons);
}

// Presses that no view inside took bubble up here (also through a sheet or dialog layer, which
// hands on what its content left); in the top strip they drag the window.
void MainWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || event->position().y() >= titleBarHeight) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  if (windowHandle() && windowHandle()->startSystemMove()) {
    return;
  }
  // Without a window manager that moves it: by hand, with the pointer held until the release
  // comes here, whatever widget the press went to first.
  _dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
  grabMouse();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  if (_dragOffset && (event->buttons() & Qt::LeftButton)) {
    move(event->globalPosition().toPoint() - *_dragOffset);
    event->accept();
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (_dragOffset) releaseMouse();
  _dragOffset.reset();
  QWidget::mouseReleaseEvent(event);
}
