#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace test_support {

// One request the server received.
struct HttpRequest {
  QByteArray method;
  QString path;
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
};

// A tiny HTTP/1.1 server on 127.0.0.1 for tests: it records every request and answers with the
// status set for its path (200 when none is set), the given body, and "Connection: close".
class HttpServer : public QObject {
  Q_OBJECT

 public:
  explicit HttpServer(QObject* parent = nullptr);
  ~HttpServer() override;

  // Listens on a free port; false when it could not.
  bool start();
  // "http://127.0.0.1:<port>"
  QString baseUrl() const;
  quint16 port() const;

  // The answers for `path`, one per request in order; the last one repeats.
  void setStatuses(const QString& path, QList<int> statuses);
  void setStatus(const QString& path, int status) { setStatuses(path, {status}); }
  void setBody(const QString& path, const QByteArray& body, const QByteArray& contentType);
  // Requests to `path` are read but never answered.
  void setHang(const QString& path, bool hang);

  const QList<HttpRequest>& requests() const { return _requests; }
  QList<HttpRequest> requestsTo(const QString& path) const;
  void clear() { _requests.clear(); }

 signals:
  void requestReceived(const test_support::HttpRequest& request);

 private:
  void onConnection();
  void onReadable(QTcpSocket* socket);

  QTcpServer _server;
  QList<HttpRequest> _requests;
  QMap<QString, QList<int>> _statuses;
  QMap<QString, int> _answered;
  QMap<QString, QPair<QByteArray, QByteArray>> _bodies;
  QMap<QString, bool> _hang;
  QMap<QTcpSocket*, QByteArray> _buffers;
  QList<QPointer<QTcpSocket>> _sockets;
};

}  // namespace test_support
