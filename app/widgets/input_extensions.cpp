/*
 * Keeps the extension lists in function-local statics, built on the first call and then shared by
 * reference, and cuts the extension out of a path.
 */
#include "widgets/input_extensions.h"

namespace InputExtensions {

const QStringList& video() {
  static const QStringList list = {"mp4", "mkv", "avi", "mov", "flv", "webm", "wmv", "mpg", "mpeg", "3gp"};
  return list;
}

const QStringList& audio() {
  static const QStringList list = {"mp3", "aac", "ogg", "wma", "opus", "wav", "flac", "alac", "ape",
                                   "aiff", "dsf", "dff", "m4a", "mka", "midi", "mid", "ra", "ram"};
  return list;
}

const QStringList& image() {
  static const QStringList list = {"jpg", "jpeg", "png", "webp", "bmp", "tiff", "heic"};
  return list;
}

QString lowerExtensionOf(const QString& path) {
  // Dots in folder names do not count: "/a.b/readme" gives an empty string, "/a.b/x.tar.GZ" gives
  // "gz".
  const QString name = path.section(QLatin1Char('/'), -1);
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return {};
  return name.mid(dot + 1).toLower();
}

}  // namespace InputExtensions
