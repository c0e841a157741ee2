/*
 * Works out the service's address and posts JSON to it. postJson() gets the address from
 * endpoint(), which builds on baseUrl(), and its time limit from timeoutMs(). Both settings have
 * process-wide overrides: the address is guarded by a mutex, the limit is atomic.
 */
#include "utils/error_catcher/web_service.h"

#include <atomic>

#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

#include "build_config.h"

namespace {

QMutex& overrideMutex() {
  static QMutex mutex;
  return mutex;
}

QString& overrideUrl() {
  static QString url;
  return url;
}

constexpr int defaultTimeoutMs = 30000;
std::atomic<int> timeoutOverride{0};

}  // namespace

int WebService::timeoutMs() {
  const int shortened = timeoutOverride.load();
  return shortened > 0 ? shortened : defaultTimeoutMs;
}

void WebService::setTimeoutForTesting(int ms) { timeoutOverride.store(ms); }

QString WebService::baseUrl() {
  QMutexLocker lock(&overrideMutex());
  if (!overrideUrl().isEmpty()) return overrideUrl();
  return QStringLiteral(TERVIK_WEB_SERVICE_URL);
}

void WebService::setBaseUrlForTesting(const QString& url) {
  QMutexLocker lock(&overrideMutex());
  overrideUrl() = url;
}

std::optional<QUrl> WebService::endpoint(const QString& path) {
  QString base = baseUrl();
  if (base.isEmpty()) return std::nullopt;
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  // The base has lost its trailing slashes by now, so `path` must bring its own leading one.
  QUrl url(base + path);
  if (!url.isValid()) return std::nullopt;
  return url;
}

QCoro::Task<bool> WebService::postJson(QNetworkAccessManager* client, QString path, QByteArray body) {
  const std::optional<QUrl> url = endpoint(path);
  if (!url || !client) co_return false;
  QNetworkRequest request(*url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  request.setTransferTimeout(timeoutMs());
  // The QPointer turns null if the reply is destroyed while this coroutine is suspended, hence the
  // second check after the await.
  QPointer<QNetworkReply> reply = client->post(request, body);
  if (!reply) co_return false;
  QNetworkReply* pending = reply.get();
  co_await pending;
  if (!reply) co_return false;
  // Without an HTTP answer the attribute is empty and toInt() gives 0, which fails the range test.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
  // The caller of post() owns the reply; deletion waits for the event loop because the reply's own
  // signal may have resumed us.
  reply->deleteLater();
  co_return ok;
}
