#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>

class QWindow;

// Pictures of one size kept by the X server, each put into a window by one small request: a
// picture that changes several times a second (an animation) then costs no upload, no shared
// memory hand-over and no wait for the server per change. Only on X11, for windows at a pixel
// layout this knows (32 bits a pixel, least significant byte first); elsewhere upload() answers
// false and the caller paints as usual.
class ServerPictures {
 public:
  ServerPictures() = default;
  ServerPictures(const ServerPictures&) = delete;
  ServerPictures& operator=(const ServerPictures&) = delete;
  ~ServerPictures();

  // Keeps `pictures` (all of one size, any format) on the server for drawing into `window` and
  // windows of its depth; what was kept before goes. False, keeping nothing, where it cannot.
  bool upload(QWindow* window, const std::vector<QImage>& pictures);
  void clear();
  bool isEmpty() const { return _pixmaps.empty(); }
  int count() const { return static_cast<int>(_pixmaps.size()); }

  // Puts `part` (in the picture's pixels) of picture `index` into `window` with the part's
  // top-left at `to` (the window's pixels), and sends the request at once.
  void draw(QWindow* window, int index, const QRect& part, const QPoint& to) const;

 private:
  std::vector<std::uint32_t> _pixmaps;
  std::uint32_t _gc = 0;
  std::uint8_t _depth = 0;
};
