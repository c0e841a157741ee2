#pragma once

#include <optional>

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

// One release announced by the update feed.
struct AppUpdate {
  QString version;  // the item's version, compared with ours
  QString title;
  QUrl link;  // a page the user may open; nothing is downloaded or run
};

// Checks the update feed (an appcast: RSS items with a version) whose address is fixed at build
// time, and tells the user interface about a newer version through its signals.
class AppUpdater : public QObject {
  Q_OBJECT

 public:
  // The one updater of the UI thread; its signals carry the outcome of every check.
  static AppUpdater& instance();

  // Takes the request and completes: the check itself runs on and ends with one of the signals.
  // Without a feed address it ends at once with noUpdateFeed. A feed address that is not a
  // valid URL fails the call.
  static QCoro::Task<void> checkForUpdates(bool inBackground);

  // Fetches and reads the feed at `feed`; the newest item newer than `currentVersion`, if any.
  // Fails with std::runtime_error when the feed cannot be fetched or read.
  static QCoro::Task<std::optional<AppUpdate>> fetchNewerRelease(QUrl feed, QString currentVersion);
  // The newest item of the appcast text newer than `currentVersion`; throws when it is not XML.
  static std::optional<AppUpdate> newerRelease(const QByteArray& appcast, const QString& currentVersion);
  // Compares dotted versions number by number ("1.10" is newer than "1.9"; "1.0" equals "1").
  static int compareVersions(const QString& a, const QString& b);

  static QString feedUrl();
  // Whether this build checks for updates at all (it was given a feed address).
  static bool hasFeed();
  // Tests point the check at a local server; an empty text goes back to the build-time address.
  static void setFeedUrlForTesting(const QString& url);

 signals:
  void updateFound(const AppUpdate& update, bool inBackground);
  void noUpdateFound(bool inBackground);
  void checkFailed(const QString& error, bool inBackground);
  // The build has no feed address: nothing was checked.
  void noUpdateFeed(bool inBackground);

 private:
  AppUpdater() = default;
  QCoro::Task<void> runCheck(QUrl feed, bool inBackground);
};

Q_DECLARE_METATYPE(AppUpdate)
