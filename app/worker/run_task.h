#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/image_info_x.h"
#include "utils/json_read.h"
#include "utils/task_helper/media_information.h"
#include "worker/run_task_model.h"
#include "worker/task_status_message.h"
#include "worker/worker_ports.h"

class QTimer;

class QNetworkAccessManager;
class TaskHelperSession;

// The worker side of the task worker: owns the queue and runs one task process at a time,
// turning its output into progress and its end into a status message. Everything runs on the
// event loop of the thread it lives on and never blocks on a process, so requests (cancel,
// isRunning, thumbnails, probes) are served while a task runs. Uses the TaskHelper and the
// ErrorCatcher of its own thread.
//
// Once every command of an ffmpeg task has exited 0, its output probe (and the deletion of its
// originals) runs beside the next task's first process; so does the size reading of a magick
// task's picture. The messages of both channels still go
// out in the order a one-task-at-a-time loop would send them: whatever comes after a finished
// task's success waits until that success has gone.
class RunTask : public QObject {
  Q_OBJECT

 public:
  explicit RunTask(QObject* parent = nullptr);
  ~RunTask() override;

  QCoro::Task<void> init(QString tempDir, QString supportDir, QString ffmpegPath, QString magickPath,
                         ProgressSendPort statsPort, StatusSendPort statusPort, Json deviceFacts, Json applicationFacts,
                         bool sendErrorReport);
  // Stores each model under its id, in order; an id already queued keeps its place.
  QCoro::Task<void> addTasks(QList<RunTaskModel> models);
  QCoro::Task<bool> isRunning();
  // Starts the queue loop unless it runs already; answers once the loop has reached its first wait.
  QCoro::Task<void> runAsync();
  // Cancels the running task (only task `id` when given); nothing while none runs. Its program
  // is asked to end and killed after TaskHelperSession::kStopGrace; answers at once, after the
  // cancel command's cancelled message. The loop's own cancelled message follows once the program
  // is gone (or, killed, left to the kernel to reap in the background) and its partial output
  // deleted; the next task starts after it.
  QCoro::Task<void> cancelProcess(std::optional<QString> id = std::nullopt);
  // Drops a waiting task; a task the loop has just taken is cancelled as by cancelProcess.
  QCoro::Task<void> cancelTaskFromQueue(QString id);
  QCoro::Task<void> generateThumbnail(QString input, QString output, std::optional<std::chrono::microseconds> time,
                                      int quality, std::optional<int> width);
  QCoro::Task<bool> generateAlbumCover(QString input, QString output);
  QCoro::Task<std::optional<MediaInformation>> getMediaInformation(QString path);

  // The ffmpeg arguments (after runRawCommand's "-y -y") of a thumbnail request.
  static QStringList thumbnailArguments(const QString& input, const QString& output,
                                        std::optional<std::chrono::microseconds> time, int quality,
                                        std::optional<int> width);
  // The task's overall percentage from the done and expected milliseconds, to two decimals;
  // 0 when nothing is expected.
  static double overallPercentage(std::int64_t doneMs, std::int64_t totalMs);
  // Teardown: empties the queue, ends every process of this thread and serves events (for a few
  // seconds at most) until the processes have exited and the operations waiting on them have
  // ended, so no child outlives the worker and nothing resumes on a freed object.
  void shutdown();

  // Read access for the owner and for tests.
  QStringList queuedIds() const;
  std::optional<QString> currentId() const { return _currentId; }

 private:
  // Counts the operations that are under way (they may be waiting), so teardown can let them end
  // before this object goes.
  class Busy {
   public:
    explicit Busy(RunTask* runTask) : _runTask(runTask) { ++_runTask->_busy; }
    ~Busy() { --_runTask->_busy; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    RunTask* _runTask;
  };

  // Per-task progress state of an ffmpeg task, keyed by each command's argId.
  struct Progress {
    std::int64_t totalMs = 0;
    std::map<QString, std::int64_t> expectedMs;
    std::map<QString, std::int64_t> doneMs;
    // The output length each command last reported writing ("out_time").
    std::map<QString, std::int64_t> writtenMs;
  };

  // One message of either channel waiting in the outbox; a reserved place is not ready until
  // its success message is filled in.
  struct Outgoing {
    std::uint64_t place = 0;
    bool ready = true;
    std::optional<TaskStatusMessage> status;
    std::optional<Statistics> sample;
  };

  QCoro::Task<void> _loop();
  QCoro::Task<void> _runFfmpegTask(RunTaskModel task, QElapsedTimer watch);
  // Probe, originals and success message of a task whose commands all exited 0.
  // `writtenMs`: the output length ffmpeg reported, when it reported one.
  QCoro::Task<void> _finishFfmpegTask(RunTaskModel task, std::int64_t expectedMs,
                                      std::optional<std::int64_t> writtenMs, std::int64_t endMs, std::uint64_t place);
  QCoro::Task<void> _runMagickTask(RunTaskModel task, QElapsedTimer watch);
  // Size reading, originals and final message of a magick task whose program exited 0.
  QCoro::Task<void> _finishMagickTask(RunTaskModel task, QElapsedTimer watch, std::uint64_t place);
  void _onFfmpegStats(const QString& argId, const Statistics& sample);
  bool _cancelled(const QString& id) const { return _cancelledId == id; }
  QCoro::Task<void> _cancelRunning(QString id);
  // Deletes the inputs one after another, stopping at the first that cannot be deleted.
  static void _deleteInputs(const QStringList& inputs);
  // A compressed picture no smaller than its one input is replaced by a copy of the input,
  // written beside it first so that a failed copy leaves the compressed picture.
  static void _keepSmallerInput(const RunTaskModel& task);
  // An image task's runs after the first each write a candidate for the output, at their own
  // output path: the smallest picture is kept at the output path, the others go.
  static void _keepSmallestCandidate(const RunTaskModel& task);
  static void _dropCandidates(const RunTaskModel& task);
  void _send(const TaskStatusMessage& message);
  void _sendSample(const Statistics& sample);
  // A magick run's sample, sent at most every kMagickSampleGap (see the source).
  void _offerMagickSample(const Statistics& sample);
  void _sendHeldMagickSample();
  // The run has ended: a sample held back goes now, before the run's end is told.
  void _flushHeldMagickSample();
  std::uint64_t _reservePlace();
  void _fillPlace(std::uint64_t place, const TaskStatusMessage& message);
  void _flushOutbox();
  void _removeFromQueue(const QString& id);

  std::vector<RunTaskModel> _queue;
  std::optional<QString> _currentId;
  TaskHelperSession* _currentProcess = nullptr;
  bool _running = false;
  ProgressSendPort _statsPort;
  StatusSendPort _statusPort;

  // The running task that cancelProcess has cancelled; its loop ends it as cancelled whatever
  // the exit code.
  std::optional<QString> _cancelledId;
  Progress _progress;
  QNetworkAccessManager* _reportClient = nullptr;
  bool _stopping = false;
  int _busy = 0;

  // A magick run's progress: when its last sample went, and the newest one held back since.
  QElapsedTimer _magickSampleSent;
  std::optional<Statistics> _heldMagickSample;
  QTimer* _magickSampleTimer = nullptr;

  // Messages held behind a success that is still being made, in sending order.
  std::deque<Outgoing> _outbox;
  std::uint64_t _nextPlace = 1;
  // Finished tasks whose success message has not gone yet.
  int _finishing = 0;

 signals:
  // A finished task's success message has gone (the loop waits on it before it ends).
  void finishingDone();
  // The loop has ended task `id` (its program gone, its message sent) and takes the next one.
  void taskEnded(const QString& id);
};
