#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

// Lets a second launch hand its files to the running program: the running one listens on a local
// socket that only this user can reach; a later launch connects, sends its paths and exits.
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

  // In the user's runtime folder.
  static QString serverName();

  // Becomes the running instance. False (logged) when the socket cannot be made.
  bool listen();
  // From a later launch: true when a running instance took the connection (`paths` may be empty:
  // nothing to open).
  static bool forwardToRunningInstance(const QStringList& paths, int timeoutMs = 1000);

 signals:
  void pathReceived(const QString& path);

 private:
  void accept();

  QLocalServer _server;
};
