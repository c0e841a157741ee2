#include "host/instance_channel.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utils/app_folders.h"

namespace {

// The byte the running instance answers once it has a connection's paths.
constexpr char kHandOverAnswer = 1;

void dropHandedOver(const QString& why) {
  qWarning().noquote() << "instance channel: dropped a forwarded file:" << why;
}

// The path if the frame holds an acceptable one.
std::optional<QString> acceptablePath(const QByteArray& utf8) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString path = decoder.decode(utf8);
  if (decoder.hasError() || path.contains(QChar(0))) {
    dropHandedOver("not a valid UTF-8 path");
    return std::nullopt;
  }
  if (!QDir::isAbsolutePath(path)) {
    dropHandedOver("not an absolute path");
    return std::nullopt;
  }
  return path;
}

QByteArray lengthFrame(quint32 length) {
  char bytes[4];
  qToBigEndian(length, bytes);
  return QByteArray(bytes, 4);
}

}  // namespace

// The running instance's socket, on the channel's own thread.
class InstanceListener : public QObject {
 public:
  explicit InstanceListener(InstanceChannel* channel) : _channel(channel) {
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&_server, &QLocalServer::newConnection, this, [this] { accept(); });
  }

  bool listen(const QString& name) {
    // A socket left by a program that ended without closing it would block listening. The
    // folder is this user's only, and the name this data folder's, whose lock we hold.
    QLocalServer::removeServer(name);
    if (!_server.listen(name)) {
      qWarning().noquote() << "instance channel: cannot listen on" << name << ":" << _server.errorString();
      return false;
    }
    return true;
  }

 private:
  // Passes `paths` on to the channel's thread; they are queued there before the answer goes.
  void pass(const QStringList& paths) {
    for (const QString& path : paths) {
      qInfo().noquote() << "instance channel: a later launch handed over" << path;
    }
    // Runs only while the channel lives; it outlives this thread anyway.
    QMetaObject::invokeMethod(
        _channel,
        [channel = _channel, paths] {
          for (const QString& path : paths) emit channel->pathReceived(path);
        },
        Qt::QueuedConnection);
  }

  void accept() {
    while (QLocalSocket* socket = _server.nextPendingConnection()) {
      // reading until the end mark (then the paths are passed on and answered) or until closed.
      enum class State { reading, closed };
      auto state = std::make_shared<State>(State::reading);
      auto taken = std::make_shared<QStringList>();
      auto frames = std::make_shared<int>(0);
      auto close = [socket, state](const QString& why) {
        *state = State::closed;
        dropHandedOver(why);
        socket->abort();
      };
      auto read = [this, socket, state, taken, frames, close] {
        while (*state == State::reading) {
          const QByteArray head = socket->peek(4);
          if (head.size() < 4) {
            return;
          }
          const quint32 length = qFromBigEndian<quint32>(head.constData());
          if (length == 0) {
            socket->skip(4);
            *state = State::closed;
            pass(*taken);
            socket->write(&kHandOverAnswer, 1);
            socket->flush();
            socket->disconnectFromServer();
            return;
          }
          if (length > quint32(InstanceChannel::maxPathBytes)) {
            close(QString("a path of %1 bytes").arg(length));
            return;
          }
          if (socket->bytesAvailable() < 4 + qint64(length)) {
            return;
          }
          if (++*frames > InstanceChannel::maxPaths) {
            close(QString("more than %1 paths in one connection").arg(InstanceChannel::maxPaths));
            return;
          }
          socket->skip(4);
          if (std::optional<QString> path = acceptablePath(socket->read(length))) *taken << *path;
        }
      };
      connect(socket, &QLocalSocket::readyRead, this, read);
      connect(socket, &QLocalSocket::disconnected, this, [socket, state, frames, read] {
        read();
        if (*state == State::reading) {
          *state = State::closed;
          if (socket->bytesAvailable() > 0) {
            dropHandedOver("an incomplete path");
          } else if (*frames > 0) {
            dropHandedOver("the sender ended before the end of its list");
          }
        }
        socket->deleteLater();
      });
      auto* timer = new QTimer(socket);
      timer->setSingleShot(true);
      connect(timer, &QTimer::timeout, socket, [socket, state, close] {
        if (*state == State::reading) {
          close("the sender took too long");
        } else {
          socket->abort();
        }
      });
      timer->start(InstanceChannel::connectionTimeoutMs);
      // Bytes may already be waiting.
      read();
    }
  }

  InstanceChannel* _channel;
  QLocalServer _server{this};
};

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {
  _listener = new InstanceListener(this);
  _listener->moveToThread(&_thread);
  connect(&_thread, &QThread::finished, _listener, &QObject::deleteLater);
  _thread.setObjectName("instance channel");
  _thread.start();
}

InstanceChannel::~InstanceChannel() {
  _thread.quit();
  _thread.wait();
  if (_lockFd >= 0) ::close(_lockFd);
}

QString InstanceChannel::lockName() { return QDir(AppFolders::dataDir()).filePath("tervik-instance.lock"); }

QString InstanceChannel::serverName() {
  const QString folder = AppFolders::privateRuntimeDir();
  if (folder.isEmpty()) return QString();
  // Short, so that the path fits a socket's address; one per data folder, so that copies with
  // other data folders may share the runtime folder.
  const QString data = QFileInfo(AppFolders::dataDir()).absoluteFilePath();
  const QByteArray hash =
      QCryptographicHash::hash(QFile::encodeName(data), QCryptographicHash::Sha256).toHex().left(16);
  return folder + "/tervik-instance-" + QString::fromLatin1(hash);
}

QString InstanceChannel::runningServerName() {
  const int fd = ::open(QFile::encodeName(lockName()).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return QString();
  QByteArray text(4096, '\0');
  const ssize_t read = ::read(fd, text.data(), text.size());
  ::close(fd);
  // Only a whole line: the running one may be writing it.
  if (read <= 0 || text.at(read - 1) != '\n') return QString();
  const QString server = QFile::decodeName(text.left(read - 1));
  // A socket only where nobody else can have put it.
  if (!QDir::isAbsolutePath(server) || !AppFolders::isPrivateFolder(QFileInfo(server).path())) return QString();
  return server;
}

bool InstanceChannel::claim() {
  if (_lockFd >= 0) return true;
  const QString name = lockName();
  QDir().mkpath(QFileInfo(name).path());
  // Close-on-exec: a program we start must not keep the lock after we end.
  const int fd =
      ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    // A data folder that cannot be written holds nothing two copies could spoil.
    qWarning().noquote() << "instance channel: cannot make the lock" << name << "; this copy runs without it";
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
  // What an earlier holder wrote names a socket that is gone.
  if (::ftruncate(fd, 0) != 0) qWarning().noquote() << "instance channel: cannot empty" << name;
  _lockFd = fd;
  return true;
}

bool InstanceChannel::listen() {
  const QString name = serverName();
  if (name.isEmpty()) {
    qWarning().noquote() << "instance channel: no private folder for the socket; later launches cannot hand over";
    return false;
  }
  bool listening = false;
  QMetaObject::invokeMethod(
      _listener, [this, name] { return _listener->listen(name); }, Qt::BlockingQueuedConnection, &listening);
  if (!listening) return false;
  if (_lockFd >= 0) {
    const QByteArray line = QFile::encodeName(name) + '\n';
    if (::ftruncate(_lockFd, 0) != 0 || ::pwrite(_lockFd, line.constData(), line.size(), 0) != line.size()) {
      qWarning().noquote() << "instance channel: cannot name the socket in" << lockName();
    }
  }
  return true;
}

bool InstanceChannel::forwardToRunningInstance(const QStringList& paths, int timeoutMs, const QString& server) {
  if (server.isEmpty()) return false;
  QElapsedTimer waited;
  waited.start();
  const auto left = [&] { return std::max(1, timeoutMs - int(waited.elapsed())); };
  QLocalSocket socket;
  socket.connectToServer(server);
  if (!socket.waitForConnected(left())) {
    return false;
  }
  QByteArray message;
  int sent = 0;
  for (const QString& path : paths) {
    const QByteArray utf8 = path.toUtf8();
    if (utf8.isEmpty()) continue;
    // What the running one would refuse is not sent: it would drop the whole list.
    if (utf8.size() > maxPathBytes || sent == maxPaths) {
      dropHandedOver(QString("not sent: %1").arg(path.left(200)));
      continue;
    }
    message += lengthFrame(quint32(utf8.size())) + utf8;
    ++sent;
  }
  message += lengthFrame(0);
  socket.write(message);
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(left()) || waited.elapsed() >= timeoutMs) return false;
  }
  while (socket.bytesAvailable() < 1) {
    if (waited.elapsed() >= timeoutMs) return false;
    // Over as soon as the connection ends: a holder that died answers nothing.
    if (!socket.waitForReadyRead(left()) && socket.bytesAvailable() < 1 &&
        socket.state() != QLocalSocket::ConnectedState) {
      return false;
    }
  }
  return socket.read(1).at(0) == kHandOverAnswer;
}

InstanceChannel::Start InstanceChannel::claimOrHandOver(const QStringList& paths) {
  QElapsedTimer waited;
  waited.start();
  bool heldElsewhere = false;
  for (;;) {
    if (claim()) {
      if (heldElsewhere) qInfo().noquote() << "instance channel: the running copy has ended; this launch takes over";
      listen();
      return Start::running;
    }
    if (!heldElsewhere) {
      qInfo().noquote() << "instance channel: another copy holds the lock; handing" << paths.size()
                        << (paths.size() == 1 ? "file" : "files") << "over to it";
      heldElsewhere = true;
    }
    const qint64 left = answerWaitMs - waited.elapsed();
    if (left <= 0) {
      qWarning().noquote() << "instance channel: the running copy does not answer";
      return Start::noAnswer;
    }
    // The holder names its socket as soon as it listens; a holder that ended meanwhile lets the
    // next claim succeed.
    const QString server = runningServerName();
    if (!server.isEmpty() && forwardToRunningInstance(paths, int(left), server)) return Start::handedOver;
    QThread::msleep(10);
  }
}
