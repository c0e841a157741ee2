#pragma once

#include <functional>

#include <QString>
#include <QUrl>

// Opens web addresses and mail links with the desktop's handler, without waiting for it; a
// failure changes nothing on the page.
class UrlLauncher {
 public:
  UrlLauncher() = delete;

  static void open(const QUrl& url);
  // What a link button opens for `value`: "mailto:" and the value for an e-mail address,
  // otherwise the value unchanged.
  static QUrl linkFor(const QString& value);
  static bool isEmailAddress(const QString& value);

  // Tests: receives every opened address instead of the desktop (empty: the desktop again).
  static void setOpenerForTesting(std::function<void(const QUrl&)> opener);
};
