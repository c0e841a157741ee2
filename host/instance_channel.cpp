#include "host/instance_channel.h"

#include <memory>
#include <optional>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>

namespace {

void drop(const QString& why) {
  qWarning().noquote() << "instance channel: dropped a forwarded file:" << why;
}

// The path if the frame holds an acceptable one.
std::optional<QString> acceptablePath(const QByteArray& utf8) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString path = decoder.decode(utf8);
  if (decoder.hasError() || path.contains(QChar(0))) {
    drop("not a valid UTF-8 path");
    return std::nullopt;
  }
  if (!QDir::isAbsolutePath(path)) {
    drop("not an absolute path");
    return std::nullopt;
  }
  return path;
}

}  // namespace

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {
  _server.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::serverName() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) {
    folder = QDir::tempPath();
  }
  return folder + "/tervik-instance";
}

bool InstanceChannel::listen() {
  // A socket left by a program that ended without closing it would block listening.
  QLocalServer::removeServer(serverName());
  if (!_server.listen(serverName())) {
    qWarning().noquote() << "instance channel: cannot listen on" << serverName() << ":" << _server.errorString();
    return false;
  }
  return true;
}

bool InstanceChannel::forwardToRunningInstance(const QStringList& paths, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(serverName());
  if (!socket.waitForConnected(timeoutMs)) {
    return false;
  }
  for (const QString& path : paths.mid(0, maxPaths)) {
    if (path.isEmpty()) {
      continue;
    }
    const QByteArray utf8 = path.toUtf8();
    char length[4];
    qToBigEndian(quint32(utf8.size()), length);
    socket.write(length, 4);
    socket.write(utf8);
  }
  while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(timeoutMs)) {
  }
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) {
    socket.waitForDisconnected(timeoutMs);
  }
  return true;
}

void InstanceChannel::accept() {
  while (QLocalSocket* socket = _server.nextPendingConnection()) {
    // reading (paths passed on as they complete) until closed; nothing more is read after.
    enum class State { reading, closed };
    auto state = std::make_shared<State>(State::reading);
    auto taken = std::make_shared<int>(0);
    auto close = [socket, state](const QString& why) {
      *state = State::closed;
      drop(why);
      socket->abort();
    };
    auto read = [this, socket, state, taken, close] {
      while (*state == State::reading) {
        const QByteArray head = socket->peek(4);
        if (head.size() < 4) {
          return;
        }
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        if (length == 0 || length > quint32(maxPathBytes)) {
          close(QString("a path of %1 bytes").arg(length));
          return;
        }
        if (socket->bytesAvailable() < 4 + qint64(length)) {
          return;
        }
        if (++*taken > maxPaths) {
          close(QString("more than %1 paths in one connection").arg(maxPaths));
          return;
        }
        socket->skip(4);
        const QByteArray utf8 = socket->read(length);
        if (std::optional<QString> path = acceptablePath(utf8)) {
          emit pathReceived(*path);
        }
      }
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    connect(socket, &QLocalSocket::disconnected, this, [socket, state, read] {
      read();
      if (*state == State::reading && socket->bytesAvailable() > 0) {
        *state = State::closed;
        drop("an incomplete path");
      }
      socket->deleteLater();
    });
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, [socket, state, close] {
      if (*state == State::reading && socket->bytesAvailable() > 0) {
        close("the sender took too long");
      } else {
        socket->abort();
      }
    });
    timer->start(connectionTimeoutMs);
    // Bytes may already be waiting.
    read();
  }
}
