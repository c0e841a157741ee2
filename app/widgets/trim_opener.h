#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include <QString>

#include "widgets/trim/trim_range.h"

class QWidget;

// Where a trim editor joins the tools of its kind. The editor registers a factory here; until
// then the tools' "Trim" chips stay disabled. One opener per kind: `VideoTrimOpener`,
// `AudioTrimOpener`.
template <typename Kind>
class TrimOpener {
 public:
  using Duration = std::chrono::microseconds;
  // The editor reports the chosen range, or none when it is the whole file (that is no trim);
  // closing the page and the window size stay with the caller.
  using OnTrimmed = std::function<void(std::optional<TrimRange::Range> range)>;
  // A new editor page titled `title` on the file at `path` with its probed duration, showing
  // `start` to `end` first; `coverPath` is the file's cover picture (audio), when it has one.
  using Factory =
      std::function<QWidget*(const QString& title, const QString& path, const std::optional<QString>& coverPath,
                             Duration fileDuration, Duration end, Duration start, OnTrimmed onTrimmed)>;

  // An empty factory removes the editor.
  static void setFactory(Factory factory) { registered() = std::move(factory); }
  static bool isAvailable() { return static_cast<bool>(registered()); }
  // A new editor page, or null while no editor is registered.
  static QWidget* create(const QString& title, const QString& path, Duration fileDuration, Duration end, Duration start,
                         OnTrimmed onTrimmed, const std::optional<QString>& coverPath = std::nullopt) {
    if (!registered()) return nullptr;
    return registered()(title, path, coverPath, fileDuration, end, start, std::move(onTrimmed));
  }
  // The disabled chip's tooltip.
  static QString notAvailableText() { return QStringLiteral("Trimming is not available yet"); }

 private:
  static Factory& registered() {
    static Factory factory;
    return factory;
  }
};

struct VideoTrimKind;
struct AudioTrimKind;
using VideoTrimOpener = TrimOpener<VideoTrimKind>;
using AudioTrimOpener = TrimOpener<AudioTrimKind>;
