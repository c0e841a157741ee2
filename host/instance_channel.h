#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

// Lets a second launch hand its files to the running program: the running one holds a lock and
// listens on a local socket that only this user can reach; a later launch connects, sends its
// paths and exits. The lock, taken before anything else is set up, makes the running one
// exclusive: of two launches at once, one takes it and the other hands over.
// A connection carries at most maxPaths paths, each a 4-byte big-endian length, then that many
// bytes of UTF-8. Each absolute path of at most maxPathBytes is passed on in order, whatever it
// names (the App reports what it cannot open); anything else is dropped and logged.
class InstanceChannel : public QObject {
  Q_OBJECT

 public:
  static constexpr int maxPathBytes = 4096;
  static constexpr int maxPaths = 4096;
  static constexpr int connectionTimeoutMs = 2000;

  explicit InstanceChannel(QObject* parent = nullptr);
  ~InstanceChannel() override;

  // How long a later launch waits for the launch that holds the lock to listen.
  static constexpr int handOverWaitMs = 60000;

  // In the user's runtime folder.
  static QString serverName();
  // The lock beside the socket.
  static QString lockName();

  // Takes the lock of the running instance; false while another launch holds it. Held until
  // this object goes, or until the program ends however it ends (the kernel lets go of it;
  // programs we start never hold it).
  bool claim();
  // Becomes the running instance. False (logged) when the socket cannot be made.
  bool listen();
  // From a later launch: true when a running instance took the connection (`paths` may be empty:
  // nothing to open).
  static bool forwardToRunningInstance(const QStringList& paths, int timeoutMs = 1000);
  // A launch's start: true when this launch is the running instance (it holds the lock and
  // listens); false when it has handed `paths` to the one that is, waiting for that one to
  // listen for as long as it holds the lock (handOverWaitMs at most: then false, logged).
  bool claimOrHandOver(const QStringList& paths);

 signals:
  void pathReceived(const QString& path);

 private:
  void accept();

  QLocalServer _server;
  int _lockFd = -1;
};
