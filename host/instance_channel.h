#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

class InstanceListener;

// Keeps one running copy of the program per data folder and lets a later launch hand its files
// to it. The running one holds a lock on a file in the data folder, whatever runtime folder each
// launch is given, and listens on a local socket in a private folder (AppFolders::
// privateRuntimeDir), whose path it writes into the lock file; a later launch reads it there,
// connects, sends its paths and exits once the running one has said it has them.
// A connection carries at most maxPaths paths, each a 4-byte big-endian length, then that many
// bytes of UTF-8, and ends with a length of 0; the running one then passes every absolute path
// of at most maxPathBytes on in order, whatever it names (the App reports what it cannot open),
// and answers one byte. Anything else is dropped and logged; a connection that ends before its
// end mark passes nothing on. The socket is served on a thread of its own, so the answer comes
// while the window is busy or still starting.
class InstanceChannel : public QObject {
  Q_OBJECT

 public:
  static constexpr int maxPathBytes = 4096;
  static constexpr int maxPaths = 4096;
  static constexpr int connectionTimeoutMs = 2000;
  // How long a later launch waits for the running one to say it has the files.
  static constexpr int answerWaitMs = 5000;

  // What became of a launch's start.
  enum class Start {
    running,  // this launch is the running one (it holds the lock and listens)
    handedOver,  // the running one said it has the files
    noAnswer,  // the running one did not answer within answerWaitMs and still holds the lock
  };

  explicit InstanceChannel(QObject* parent = nullptr);
  ~InstanceChannel() override;

  // "<data folder>/tervik-instance.lock".
  static QString lockName();
  // The socket this launch would listen on: "tervik-instance-<hash of the data folder>" in the
  // private runtime folder; empty when there is no private folder.
  static QString serverName();
  // The socket the running one listens on, as its lock file names it; empty while none does (or
  // when the folder it names is not this user's only).
  static QString runningServerName();

  // Takes the lock of the running instance; false while another launch holds it. Held until
  // this object goes, or until the program ends however it ends (the kernel lets go of it;
  // programs we start never hold it). True without a lock when the data folder cannot be
  // written (logged): there is nothing of it to keep apart then.
  bool claim();
  // Becomes the running instance: listens and names the socket in the lock file. False (logged)
  // when the socket cannot be made.
  bool listen();
  // From a later launch: true once the instance listening on `server` said it has `paths`
  // (which may be empty: nothing to open). False when nobody listens there, the connection ends
  // without the answer, or no answer comes within `timeoutMs`.
  static bool forwardToRunningInstance(const QStringList& paths, int timeoutMs = answerWaitMs,
                                       const QString& server = runningServerName());
  // A launch's start: claims the lock, else hands `paths` over to the one that holds it, and
  // takes over when that one ends before it has answered.
  Start claimOrHandOver(const QStringList& paths);

 signals:
  void pathReceived(const QString& path);

 private:
  QThread _thread;
  InstanceListener* _listener = nullptr;
  int _lockFd = -1;
};
