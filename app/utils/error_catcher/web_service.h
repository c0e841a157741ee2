#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// The web service that receives error reports, the installation report and usage records.
// Its base address is fixed at build time; an empty address means nothing is sent.
class WebService {
 public:
  // No request waits longer than this (30 s), so hung posts cannot pile up.
  static int timeoutMs();
  // Tests shorten the limit; 0 goes back to 30 s.
  static void setTimeoutForTesting(int ms);

  static QString baseUrl();
  // Tests point the service at a local server; an empty text goes back to the build-time address.
  static void setBaseUrlForTesting(const QString& url);

  // The address of `path` on the service, or nothing when no service is configured.
  static std::optional<QUrl> endpoint(const QString& path);

  // Posts `body` with the content type "application/json" and waits for the answer. True only
  // for a status from 200 to 299; every failure (no service, no connection, time-out) is false.
  static QCoro::Task<bool> postJson(QNetworkAccessManager* client, QString path, QByteArray body);
};
