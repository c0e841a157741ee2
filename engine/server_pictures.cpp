/*
 * Keeps a set of equally sized pictures as pixmaps in the X server, so that drawing one is a copy
 * inside the server with no pixels sent. upload() replaces the whole set and either keeps all of
 * it or nothing; draw() then copies a part by index. Pixmaps, graphics context and depth belong
 * together and are released together by clear().
 */
#include "engine/server_pictures.h"

#include <algorithm>
#include <cstdlib>

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace {

// Null on platforms other than xcb and when there is no application object, so callers must check
// it each time.
xcb_connection_t* xConnection() {
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// Whether the server takes pictures of `depth` as QImage's 32-bit pixels are laid out here.
bool takesImagePixels(xcb_connection_t* connection, std::uint8_t depth) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || Q_BYTE_ORDER != Q_LITTLE_ENDIAN) return false;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
    if (it.data->depth == depth) return it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
  }
  return false;
}

}  // namespace

ServerPictures::~ServerPictures() { clear(); }

// Can be called with nothing held, since a zero _gc means none. Without a connection it just
// forgets the ids.
void ServerPictures::clear() {
  xcb_connection_t* connection = xConnection();
  if (connection) {
    for (const std::uint32_t pixmap : _pixmaps) xcb_free_pixmap(connection, pixmap);
    if (_gc) xcb_free_gc(connection, _gc);
    xcb_flush(connection);
  }
  _pixmaps.clear();
  _gc = 0;
  _depth = 0;
}

bool ServerPictures::upload(QWindow* window, const std::vector<QImage>& pictures) {
  clear();
  xcb_connection_t* connection = xConnection();
  if (!connection || !window || pictures.empty() || pictures.front().isNull()) return false;
  const auto target = static_cast<xcb_window_t>(window->winId());
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, target), nullptr);
  if (!geometry) return false;
  const std::uint8_t depth = geometry->depth;
  std::free(geometry);
  // Pixmaps are created with the window's depth because the server copies only between drawables
  // of equal depth.
  if ((depth != 24 && depth != 32) || !takesImagePixels(connection, depth)) return false;

  const QSize size = pictures.front().size();
  // Rows per request: a whole picture may pass the server's largest request.
  const std::uint64_t largest = std::uint64_t(xcb_get_maximum_request_length(connection)) * 4;
  const std::uint64_t rowBytes = std::uint64_t(size.width()) * 4;
  // The request length comes in 4-byte units, and 64 bytes are left for the request's header. With
  // 65535 units and a width of 1000, (262140 - 64) / 4000 gives 65 rows. The minimum of 1 keeps
  // the loop below advancing.
  const int rowsPerPut = static_cast<int>(std::max<std::uint64_t>(1, (largest - 64) / rowBytes));

  std::vector<xcb_void_cookie_t> cookies;
  _gc = xcb_generate_id(connection);
  // No exposure events: each copy would otherwise wake the program with one.
  const std::uint32_t noExposures = 0;
  cookies.push_back(xcb_create_gc_checked(connection, _gc, target, XCB_GC_GRAPHICS_EXPOSURES, &noExposures));
  for (const QImage& picture : pictures) {
    const QImage pixels = picture.size() == size ? picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                                 : QImage(size, QImage::Format_ARGB32_Premultiplied);
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    cookies.push_back(xcb_create_pixmap_checked(connection, depth, pixmap, target, static_cast<std::uint16_t>(size.width()),
                                                static_cast<std::uint16_t>(size.height())));
    // Recorded before the server has confirmed it, so that clear() also covers a set that fails
    // halfway.
    _pixmaps.push_back(pixmap);
    for (int y = 0; y < size.height(); y += rowsPerPut) {
      const int rows = std::min(rowsPerPut, size.height() - y);
      cookies.push_back(xcb_put_image_checked(
          connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, _gc, static_cast<std::uint16_t>(size.width()),
          static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(y), 0, depth,
          static_cast<std::uint32_t>(rowBytes * rows), pixels.constScanLine(y)));
    }
  }
  bool kept = true;
  // Checked only after all requests are queued, which avoids a round trip per request. The loop
  // goes on after a failure so that each cookie's error is collected and freed.
  for (const xcb_void_cookie_t cookie : cookies) {
    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
      std::free(error);
      kept = false;
    }
  }
  _depth = depth;
  if (!kept) clear();
  return kept;
}

// The window must have the depth the pictures were uploaded for. A bad index or empty part draws
// nothing.
void ServerPictures::draw(QWindow* window, int index, const QRect& part, const QPoint& to) const {
  xcb_connection_t* connection = xConnection();
  if (!connection || !window || index < 0 || index >= count() || part.isEmpty()) return;
  xcb_copy_area(connection, _pixmaps[static_cast<size_t>(index)], static_cast<xcb_window_t>(window->winId()), _gc,
                static_cast<std::int16_t>(part.x()), static_cast<std::int16_t>(part.y()), static_cast<std::int16_t>(to.x()),
                static_cast<std::int16_t>(to.y()), static_cast<std::uint16_t>(part.width()),
                static_cast<std::uint16_t>(part.height()));
  // xcb buffers requests; without the flush the copy could wait there unseen.
  xcb_flush(connection);
}
