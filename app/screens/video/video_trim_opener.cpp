/*
 * Keeps one process-wide editor factory; isAvailable and create read it afresh on each call, so
 * the editor can be registered at any moment.
 */
#include "screens/video/video_trim_opener.h"

#include <utility>

VideoTrimOpener::Factory& VideoTrimOpener::factory() {
  // Built on first use, so a registration made during another file's static initialisation still
  // finds it constructed.
  static Factory registered;
  return registered;
}

void VideoTrimOpener::setFactory(Factory factory) { VideoTrimOpener::factory() = std::move(factory); }

bool VideoTrimOpener::isAvailable() { return static_cast<bool>(factory()); }

QWidget* VideoTrimOpener::create(const QString& title, const QString& path, Duration fileDuration, Duration end,
                                 Duration start, OnTrimmed onTrimmed) {
  if (!factory()) return nullptr;
  return factory()(title, path, fileDuration, end, start, std::move(onTrimmed));
}

QString VideoTrimOpener::notAvailableText() { return QStringLiteral("Trimming is not available yet"); }
