/*
 * Hands addresses to the test opener when one is set, otherwise to the desktop, and turns bare
 * e-mail addresses into mail links.
 */
#include "screens/home/url_launcher.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace {

std::function<void(const QUrl&)>& testOpener() {
  static std::function<void(const QUrl&)> opener;
  return opener;
}

}  // namespace

void UrlLauncher::open(const QUrl& url) {
  if (testOpener()) {
    testOpener()(url);
    return;
  }
  QDesktopServices::openUrl(url);
}

bool UrlLauncher::isEmailAddress(const QString& value) {
  // Excluding ':' and '/' keeps a value that already starts with a scheme such as mailto: from
  // matching and getting a second prefix.
  static const QRegularExpression address(QStringLiteral(R"(^[^@\s/:]+@[^@\s/:]+\.[^@\s/:]+$)"));
  return address.match(value).hasMatch();
}

QUrl UrlLauncher::linkFor(const QString& value) {
  if (isEmailAddress(value)) return QUrl(QStringLiteral("mailto:") + value);
  return QUrl(value);
}

void UrlLauncher::setOpenerForTesting(std::function<void(const QUrl&)> opener) { testOpener() = std::move(opener); }
