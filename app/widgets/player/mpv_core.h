#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

struct mpv_handle;
struct mpv_event;

// One entry of the back end's track list.
struct MpvTrack {
  qint64 id = 0;  // counts from 1 within its type
  QString type;   // "video", "audio" or "sub"
  QString lang;
  bool selected = false;
  bool external = false;
};

// The end of one wait of MpvCore::waitUntil: resolved from the event loop, never while the core
// is handling an event, so whoever waits may do anything (even delete the player) when resumed.
class MpvWaiter : public QObject {
  Q_OBJECT

 public:
  MpvWaiter(std::function<bool()> condition, std::chrono::milliseconds timeout);

  bool test() const { return _condition && _condition(); }
  void finish(bool ok);
  bool isFinished() const { return _finished; }

 signals:
  void done(bool ok);

 private:
  std::function<bool()> _condition;
  bool _finished = false;
};

// One libmpv instance: its options, its event pump on the user-interface thread and the state it
// reports. The players are built on it. libmpv calls back from its own threads only to wake the
// pump; everything else happens on the thread that made the core.
class MpvCore : public QObject {
  Q_OBJECT

 public:
  struct Options {
    // Decode the picture at all (audio players never do).
    bool video = true;
    // Draw it through the render API into a view once one attaches (until then, and without a
    // view, frames are decoded and dropped); otherwise always decode and drop (no window, no GL).
    bool videoOutput = false;
    // Play the sound (falling back to no output when no device opens); otherwise drop it.
    bool audioOutput = true;
  };

  struct State {
    bool loading = false;
    bool loaded = false;
    bool loadFailed = false;
    double timePos = 0;
    double duration = 0;
    bool paused = true;
    bool eofReached = false;
    double volume = 100;
    double speed = 1;
    qint64 width = 0;
    qint64 height = 0;
    double cacheTime = 0;
    QString loopFile = QStringLiteral("no");
    QList<MpvTrack> tracks;
    quint64 restarts = 0;  // playback restarts (after a load, a seek, a back step)
  };

  // Throws PlayerError when libmpv cannot be set up.
  explicit MpvCore(Options options, QObject* parent = nullptr);
  ~MpvCore() override;

  mpv_handle* handle() const { return _handle; }
  const Options& options() const { return _options; }
  const State& state() const { return _state; }
  // Cores alive in this process (a closed viewer must leave none behind).
  static int liveCount();

  // Opens the local file at `path` paused at its start. Throws PlayerError with a text for the
  // user when it is missing, not a readable file, not media, or not open within `timeout`.
  QCoro::Task<void> load(QString path, std::chrono::milliseconds timeout);

  // Sets the property and reads the reported state back at once (libmpv applies a property
  // before the call returns; its change event comes later).
  bool setProperty(const char* name, const QString& value);
  // Reads every reported value from the core now and announces a change.
  void refresh();
  // The property now, read from the core (not the last reported value).
  std::optional<double> doubleProperty(const char* name) const;
  std::optional<bool> flagProperty(const char* name) const;
  bool command(const QStringList& args);
  void commandAsync(const QStringList& args);

  // Exact seek to `seconds` (a seek command's time argument); completes with true once playback
  // has restarted there (false at the timeout).
  QCoro::Task<bool> seekExact(QString seconds, std::chrono::milliseconds timeout);
  // A seek sent here (by seekExact, or by a view attaching) has not yet restarted playback where
  // it lands. A frame step sent meanwhile would be taken by that restart.
  bool isSeeking() const { return _seeks.landed < _seeks.sent; }

  // Completes with true as soon as `condition` holds (checked now and after every batch of
  // events), with false at the timeout or when the core goes.
  QCoro::Task<bool> waitUntil(std::function<bool()> condition, std::chrono::milliseconds timeout);

  // The view tells when its render context exists (and before it frees it). Frames go to it
  // while it exists and are dropped otherwise, so a file opens, plays and steps whatever the view
  // does, and shows its picture as soon as a view attaches. Opening waits for it a while so the
  // first frame has somewhere to go.
  void setRenderAttached(bool attached);
  bool isRenderAttached() const { return _renderAttached; }

 signals:
  void stateChanged();
  void positionChanged();
  // Sent first thing in the destructor: a render context must be freed before the core goes.
  void aboutToDestroy();

 private:
  static void wakeup(void* context);
  void drain();
  bool handleEvent(mpv_event* event, bool* positionMoved);
  void checkWaiters();
  // Sends an exact seek without waiting; answers its number among the seeks sent.
  quint64 sendSeek(const QString& seconds);

  Options _options;
  mpv_handle* _handle = nullptr;
  State _state;
  std::atomic<bool> _drainPosted{false};
  bool _renderAttached = false;
  bool _destroying = false;
  std::vector<std::shared_ptr<MpvWaiter>> _waiters;
  // The seeks sent, by number. The back end answers each command in order once the seek is queued
  // (queued seeks merge), reports each run of the queued seek, then the restart after it; so a
  // restart lands every seek answered before the last run.
  struct Seeks {
    quint64 sent = 0;
    quint64 answered = 0;
    quint64 run = 0;
    quint64 landed = 0;
  } _seeks;
};
