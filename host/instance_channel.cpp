#include "host/instance_channel.h"

#include <cerrno>
#include <memory>
#include <optional>

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

InstanceChannel::~InstanceChannel() {
  if (_lockFd >= 0) ::close(_lockFd);
}

QString InstanceChannel::serverName() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) {
    folder = QDir::tempPath();
  }
  return folder + "/tervik-instance";
}

QString InstanceChannel::lockName() { return serverName() + ".lock"; }

bool InstanceChannel::claim() {
  if (_lockFd >= 0) return true;
  QDir().mkpath(QFileInfo(lockName()).path());
  // Close-on-exec: a program we start must not keep the lock after we end.
  const int fd = ::open(QFile::encodeName(lockName()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    // No lock to be had (a folder we cannot write): run alone rather than not at all.
    qWarning().noquote() << "instance channel: cannot make the lock" << lockName();
    return true;
  }
  int taken = -1;
  do {
    taken = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (taken != 0 && errno == EINTR);
  if (taken != 0) {
    ::close(fd);
    return false;
  }
  _lockFd = fd;
  return true;
}

bool InstanceChannel::claimOrHandOver(const QStringList& paths) {
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    if (claim()) {
      listen();
      return true;
    }
    // The holder listens as soon as it has the lock; a holder that ended meanwhile lets the next
    // claim succeed.
    if (forwardToRunningInstance(paths)) return false;
    if (waited.elapsed() > handOverWaitMs) {
      qWarning().noquote() << "instance channel: the running instance does not answer; the files are not opened";
      return false;
    }
    QThread::msleep(10);
  }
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
          qInfo().noquote() << "instance channel: a later launch handed over" << *path;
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
