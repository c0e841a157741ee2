#include "engine/engine_effect_view.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

EngineEffectView* EngineEffectView::of(QWidget* window) {
  if (auto* existing = window->findChild<EngineEffectView*>(QString(), Qt::FindDirectChildrenOnly)) {
    return existing;
  }
  return new EngineEffectView(window);
}

EngineEffectView::EngineEffectView(QWidget* window) : QWidget(window) {
  setObjectName("engineEffectView");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(window->rect());
  lower();
  window->installEventFilter(this);
  show();
}

void EngineEffectView::setColor(const QColor& color) {
  _color = color;
  _composited = compositorActive();
  update();
}

QColor EngineEffectView::paintedColor() const {
  return effectColor(_color, _composited);
}

QColor EngineEffectView::effectColor(const QColor& windowColor, bool composited) {
  QColor color = windowColor;
  color.setAlphaF(composited ? 0.8f : 1.0f);
  return color;
}

bool EngineEffectView::compositorActive() {
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith("wayland")) {
    return true;
  }
  if (platform != "xcb") {
    return false;
  }
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) {
    return false;
  }
  const QByteArray atomName = "_NET_WM_CM_S0";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, atomName.size(), atomName.constData()), nullptr);
  if (!atom) {
    return false;
  }
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
  const bool active = owner && owner->owner != XCB_NONE;
  free(owner);
  free(atom);
  return active;
}

bool EngineEffectView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    lower();
  }
  return QWidget::eventFilter(watched, event);
}

void EngineEffectView::paintEvent(QPaintEvent* event) {
  Q_UNUSED(event);
  if (!_color.isValid()) {
    return;
  }
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), paintedColor());
}
