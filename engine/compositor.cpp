/*
 * Decides whether window pixels get blended from the Qt platform name and, on X11, from whether a
 * selection has an owner; a lookup that fails counts as no compositor.
 */
#include "engine/compositor.h"

#include <cstdlib>

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

bool compositorActive() {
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
  // The trailing 0 is the X screen number, so just screen 0's compositing manager is looked up.
  const QByteArray atomName = "_NET_WM_CM_S0";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, atomName.size(), atomName.constData()), nullptr);
  if (!atom) {
    return false;
  }
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
  // Read before the frees below, since xcb replies are heap blocks that the caller releases.
  const bool active = owner && owner->owner != XCB_NONE;
  free(owner);
  free(atom);
  return active;
}
