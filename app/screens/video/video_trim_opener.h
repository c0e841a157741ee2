#pragma once

#include <chrono>
#include <functional>

#include <QString>

class QWidget;

// Where the video trim editor joins the video tools. The editor is built later; it registers
// a factory here, and until then the tools' "Trim" chips stay disabled.
class VideoTrimOpener {
 public:
  using Duration = std::chrono::microseconds;
  // The editor reports the chosen range; closing the page and the window size stay with the caller.
  using OnTrimmed = std::function<void(Duration start, Duration end)>;
  // A new editor page titled `title` on the file at `path` with its probed duration, showing
  // `start` to `end` first.
  using Factory = std::function<QWidget*(const QString& title, const QString& path, Duration fileDuration,
                                         Duration end, Duration start, OnTrimmed onTrimmed)>;

  // An empty factory removes the editor.
  static void setFactory(Factory factory);
  static bool isAvailable();
  // A new editor page, or null while no editor is registered.
  static QWidget* create(const QString& title, const QString& path, Duration fileDuration, Duration end,
                         Duration start, OnTrimmed onTrimmed);
  // The disabled chip's tooltip.
  static QString notAvailableText();

 private:
  static Factory& factory();
};
