/*
 * Downloads an XML feed of releases, picks the newest one above the running version and reports
 * the outcome by signal. checkForUpdates settles the address and starts runCheck without waiting;
 * runCheck awaits fetchNewerRelease, which hands the downloaded bytes to newerRelease. Failures to
 * fetch or parse travel up as exceptions, and runCheck turns them into checkFailed. The test
 * address is state shared by all callers, kept behind a mutex.
 */
#include "utils/app_updater.h"

#include <stdexcept>

#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <qcoro/qcoronetworkreply.h>

#include "build_config.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/error_catcher/web_service.h"

namespace {

const QString sparkleNamespace = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

QMutex& feedMutex() {
  static QMutex mutex;
  return mutex;
}

// Hands out a reference to the shared text, so callers hold feedMutex for as long as they use it.
QString& feedOverride() {
  static QString url;
  return url;
}

// What one <item> announces.
struct FeedItem {
  QString version;
  QString shortVersion;
  QString title;
  QUrl link;
  QUrl notesLink;
  QUrl enclosure;
};

// Either sign is enough: the namespace, whatever prefix the feed gives it, or the usual prefix,
// even when it is bound to another namespace.
bool isSparkle(const QXmlStreamReader& xml) {
  return xml.namespaceUri() == sparkleNamespace || xml.qualifiedName().startsWith(QLatin1String("sparkle:"));
}

// Expects the reader on the start of an item and leaves it at that item's end. Each branch has to
// consume its whole child element, or the loop would go on inside it and take nested elements for
// fields.
FeedItem readItem(QXmlStreamReader& xml) {
  FeedItem item;
  while (xml.readNextStartElement()) {
    const QString name = xml.name().toString();
    if (name == QLatin1String("title") && !isSparkle(xml)) {
      // Markup inside a title is read as its text; without this option a child element would be a
      // read error that fails the whole feed.
      item.title = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    } else if (name == QLatin1String("link") && !isSparkle(xml)) {
      item.link = QUrl(xml.readElementText().trimmed());
    } else if (name == QLatin1String("version") && isSparkle(xml)) {
      item.version = xml.readElementText().trimmed();
    } else if (name == QLatin1String("shortVersionString") && isSparkle(xml)) {
      item.shortVersion = xml.readElementText().trimmed();
    } else if (name == QLatin1String("releaseNotesLink") && isSparkle(xml)) {
      item.notesLink = QUrl(xml.readElementText().trimmed());
    } else if (name == QLatin1String("enclosure")) {
      for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        const QString attributeName = attribute.name().toString();
        if (attributeName == QLatin1String("url")) item.enclosure = QUrl(attribute.value().toString());
        // The attribute only fills an empty field, while a version child element overwrites it, so
        // the element wins in either order.
        if (attributeName == QLatin1String("version") && item.version.isEmpty()) {
          item.version = attribute.value().toString().trimmed();
        }
        if (attributeName == QLatin1String("shortVersionString") && item.shortVersion.isEmpty()) {
          item.shortVersion = attribute.value().toString().trimmed();
        }
      }
      xml.skipCurrentElement();
    } else {
      xml.skipCurrentElement();
    }
  }
  return item;
}

}  // namespace

AppUpdater& AppUpdater::instance() {
  static AppUpdater* updater = new AppUpdater();
  return *updater;
}

QString AppUpdater::feedUrl() {
  QMutexLocker lock(&feedMutex());
  // Returns a copy made under the lock, so the caller can use it after another thread changes the
  // override.
  if (!feedOverride().isEmpty()) return feedOverride();
  return QStringLiteral(TERVIK_UPDATE_FEED_URL);
}

bool AppUpdater::hasFeed() { return !feedUrl().isEmpty(); }

void AppUpdater::setFeedUrlForTesting(const QString& url) {
  QMutexLocker lock(&feedMutex());
  feedOverride() = url;
}

// Returns -1, 0 or 1. The shorter version is filled up with "0": "2.0-beta" against "2.0" becomes
// 2, 0, beta against 2, 0, 0, and the word loses to the number in the third place. Two words
// compare by case-sensitive text order, and digits too long for 64 bits count as a word.
int AppUpdater::compareVersions(const QString& a, const QString& b) {
  static const QRegularExpression separators(QStringLiteral("[.\\-+ ]"));
  const QStringList left = a.trimmed().split(separators, Qt::SkipEmptyParts);
  const QStringList right = b.trimmed().split(separators, Qt::SkipEmptyParts);
  const qsizetype count = qMax(left.size(), right.size());
  for (qsizetype i = 0; i < count; ++i) {
    const QString x = left.value(i, QStringLiteral("0"));
    const QString y = right.value(i, QStringLiteral("0"));
    bool xNumber = false;
    bool yNumber = false;
    const qlonglong xValue = x.toLongLong(&xNumber);
    const qlonglong yValue = y.toLongLong(&yNumber);
    if (xNumber && yNumber) {
      if (xValue != yValue) return xValue < yValue ? -1 : 1;
    } else if (xNumber != yNumber) {
      // A plain number is a release, a word a pre-release of it: "2.0" is newer than "2.0-beta".
      return xNumber ? 1 : -1;
    } else if (const int order = x.compare(y); order != 0) {
      return order < 0 ? -1 : 1;
    }
  }
  return 0;
}

std::optional<AppUpdate> AppUpdater::newerRelease(const QByteArray& appcast, const QString& currentVersion) {
  QXmlStreamReader xml(appcast);
  std::optional<AppUpdate> newest;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("item")) {
      const FeedItem item = readItem(xml);
      const QString version = item.version.isEmpty() ? item.shortVersion : item.version;
      if (version.isEmpty() || compareVersions(version, currentVersion) <= 0) continue;
      // Items may come in any order; of two equal versions the first one read stays.
      if (newest && compareVersions(version, newest->version) <= 0) continue;
      QUrl link = item.link;
      if (!link.isValid() || link.isEmpty()) link = item.notesLink;
      if (!link.isValid() || link.isEmpty()) link = item.enclosure;
      newest = AppUpdate{version, item.title, link};
    }
  }
  // Checked after the loop, which also ends on an error: a feed that breaks off after a good item
  // throws instead of announcing that item.
  if (xml.hasError()) {
    throw std::runtime_error(("The update feed cannot be read: " + xml.errorString()).toStdString());
  }
  return newest;
}

// Both arguments are taken by value because the coroutine is suspended during the download, when a
// caller's references could already be gone.
QCoro::Task<std::optional<AppUpdate>> AppUpdater::fetchNewerRelease(QUrl feed, QString currentVersion) {
  QNetworkAccessManager client;
  QNetworkRequest request(feed);
  request.setTransferTimeout(WebService::timeoutMs());
  // Tells after the wait whether the reply was deleted meanwhile; the plain pointer could not.
  QPointer<QNetworkReply> reply = client.get(request);
  QNetworkReply* pending = reply.get();
  co_await pending;
  if (!reply) throw std::runtime_error("The update feed request was dropped");
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Status 0 means that the reply carries no HTTP status, so the error code alone decides.
  if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status > 299))) {
    const QString error = reply->errorString();
    reply->deleteLater();
    throw std::runtime_error(("The update feed cannot be fetched: " + error).toStdString());
  }
  const QByteArray appcast = reply->readAll();
  reply->deleteLater();
  co_return newerRelease(appcast, currentVersion);
}

QCoro::Task<void> AppUpdater::checkForUpdates(bool inBackground) {
  AppUpdater& updater = instance();
  const QString address = feedUrl();
  if (address.isEmpty()) {
    emit updater.noUpdateFeed(inBackground);
    co_return;
  }
  const QUrl feed(address, QUrl::StrictMode);
  // A relative address such as "feed.xml" parses as valid, so the scheme is asked for separately.
  if (!feed.isValid() || feed.scheme().isEmpty()) {
    throw std::invalid_argument(("The update feed address is not valid: " + address).toStdString());
  }
  runUnawaited(updater.runCheck(feed, inBackground));
}

QCoro::Task<void> AppUpdater::runCheck(QUrl feed, bool inBackground) {
  std::optional<AppUpdate> update;
  // Covers the download and the parsing but not the result signals below, so an exception from a
  // directly connected slot is not reported as a failed check.
  try {
    QCoro::Task<std::optional<AppUpdate>> fetch = fetchNewerRelease(feed, QStringLiteral(TERVIK_VERSION));
    update = co_await fetch;
  } catch (const std::exception& e) {
    emit checkFailed(QString::fromUtf8(e.what()), inBackground);
    co_return;
  }
  if (update) {
    emit updateFound(*update, inBackground);
  } else {
    emit noUpdateFound(inBackground);
  }
}
