/*
 * Answers HTTP requests on the loopback address with replies prepared per path. Bytes from each
 * accepted socket gather in its own buffer until onReadable() finds a whole request there, which
 * is recorded, announced by the signal, then answered or left hanging. Statuses, bodies and hangs
 * are looked up by path at that moment, so tests can change them between requests.
 */
#include "support/http_server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

namespace test_support {

namespace {

QByteArray reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

}  // namespace

HttpServer::HttpServer(QObject* parent) : QObject(parent) {
  connect(&_server, &QTcpServer::newConnection, this, &HttpServer::onConnection);
}

HttpServer::~HttpServer() {
  // Sockets still open go with the server below; they must not call back into this object.
  for (const QPointer<QTcpSocket>& socket : _sockets) {
    // _server is declared first and so destroyed last: a disconnected signal from its sockets
    // would reach a _buffers that is already gone.
    if (socket) socket->disconnect(this);
  }
}

// Port 0 lets the system choose, so port() and baseUrl() are only useful after this succeeded.
bool HttpServer::start() { return _server.listen(QHostAddress::LocalHost, 0); }

QString HttpServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort()); }

quint16 HttpServer::port() const { return _server.serverPort(); }

void HttpServer::setStatuses(const QString& path, QList<int> statuses) {
  _statuses[path] = std::move(statuses);
  // A new list starts at its first status, however many requests the path has had.
  _answered[path] = 0;
}

void HttpServer::setBody(const QString& path, const QByteArray& body, const QByteArray& contentType) {
  _bodies[path] = {body, contentType};
}

void HttpServer::setHang(const QString& path, bool hang) { _hang[path] = hang; }

QList<HttpRequest> HttpServer::requestsTo(const QString& path) const {
  QList<HttpRequest> out;
  for (const HttpRequest& request : _requests) {
    if (request.path == path) out << request;
  }
  return out;
}

void HttpServer::onConnection() {
  while (QTcpSocket* socket = _server.nextPendingConnection()) {
    _sockets << socket;
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      // Keyed by address: a later socket allocated at the same one must not inherit these bytes.
      _buffers.remove(socket);
      socket->deleteLater();
    });
  }
}

void HttpServer::onReadable(QTcpSocket* socket) {
  QByteArray& buffer = _buffers[socket];
  buffer += socket->readAll();
  const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
  if (headerEnd < 0) return;

  HttpRequest request;
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  request.method = first.value(0);
  // The query is dropped: "/a?x=1" is recorded and looked up as "/a".
  request.path = QUrl(QString::fromUtf8(first.value(1))).path();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon > 0) request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
  }
  const qsizetype length = request.headers.value("content-length", "0").toLongLong();
  // The 4 is the blank line's "\r\n\r\n": with headerEnd 50 and length 10, parsing starts over on
  // each arrival until 64 bytes are there.
  if (buffer.size() < headerEnd + 4 + length) return;
  request.body = buffer.mid(headerEnd + 4, length);
  buffer.clear();

  _requests << request;
  // Emitted before the lookups below, so a directly connected slot can still change this answer.
  emit requestReceived(request);
  if (_hang.value(request.path)) return;

  int status = 200;
  if (_statuses.contains(request.path)) {
    const QList<int>& list = _statuses[request.path];
    int& index = _answered[request.path];
    // With {503, 200}, indexes 0, 1 and 2 give 503, 200 and 200.
    status = list.isEmpty() ? 200 : list.value(qMin<qsizetype>(index, list.size() - 1));
    ++index;
  }
  const auto body = _bodies.value(request.path, {QByteArray(), QByteArray("text/plain")});
  QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
  answer += "Content-Type: " + body.second + "\r\n";
  answer += "Content-Length: " + QByteArray::number(body.first.size()) + "\r\n";
  answer += "Connection: close\r\n\r\n";
  answer += body.first;
  socket->write(answer);
  // Closes only once the pending answer is written.
  socket->disconnectFromHost();
}

}  // namespace test_support
