#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/input_audio.h"
#include "models/input_image.h"
#include "models/input_video.h"
#include "models/output_file.h"
#include "models/task_enums.h"
#include "models/video_editor_options.h"
#include "providers/outputs_map.h"
#include "utils/task_helper/statistics.h"
#include "utils/json_read.h"
#include "worker/output_journal.h"
#include "worker/task_status_message.h"
#include "worker/worker_ports.h"

class Feedback;
class QTimer;
class QWidget;
class RunTaskWorker;
class ToolTasks;

// The input records of one tool page, shared with the tiles that show and edit them.
using InputVideoList = QList<std::shared_ptr<InputVideo>>;
using InputAudioList = QList<std::shared_ptr<InputAudio>>;
using InputImageList = QList<std::shared_ptr<InputImage>>;
// What a tool page hands to addToQueue: the kind its tool takes.
using QueueInputs = std::variant<InputVideoList, InputAudioList, InputImageList>;

// The application-wide state of one home window: navigation, the input lists of every tool
// page, this run's task records and batch counters, the link to the task worker and the
// selective rebuild. Everything runs on the UI thread.
//
// Each tool is a task object (ToolTasks) held here by its origin; TaskProvider installs the
// standard ones.
class TaskProviderBase : public QObject {
  Q_OBJECT

 public:
  using PlaygroundQueueOperation = std::function<QCoro::Task<void>(VideoEditorOptions project, QWidget* context)>;

  // Without a feedback the UI kit's card and toasts are used. Starts the worker's init without
  // waiting for it and listens to the worker's two channels. The settings store must be open.
  explicit TaskProviderBase(std::shared_ptr<Feedback> feedback = nullptr, QObject* parent = nullptr);
  ~TaskProviderBase() override;

  // ---- State (fields in the order of their meaning; values right after construction) ----
  QString shownScreen = QStringLiteral("homeScreen");
  QString selectedTool = QStringLiteral("videoCompressor");
  QStringList rebuildKeys;
  std::map<QString, InputVideoList> inputVideos;
  std::map<QString, InputAudioList> inputAudios;
  std::map<QString, InputImageList> inputImages;
  QString previousScreen = QStringLiteral("homeScreen");
  std::shared_ptr<ProgressReceivePort> statsReceivePort;
  std::shared_ptr<StatusReceivePort> statusReceivePort;
  std::optional<QString> runningId;
  OutputsMap outputs;
  int queuedCount = 0;
  int doneCount = 0;

  // The proxy of the task worker. Throws std::logic_error once the state holder is disposed.
  RunTaskWorker& worker() const;

  // ---- Navigation ----
  void changeShowenScreen(const QString& id);
  void openScreen(const QString& id);
  // A new page for a page id (ScreenRegistry), else an empty view; the caller owns it.
  QWidget* getCurrentScreen(const QString& id, QWidget* parent = nullptr) const;

  // ---- Selective rebuild ----
  // Merges `keys` into the pending keys (old ones keep their places, new ones are appended
  // once), then emits changed(). No keys: only the views that listen without a key rebuild.
  void notify(const QStringList& keys = {});
  // Whether `key` is pending; a pending key is consumed by the answer.
  bool shouldRebuildVideo(const QString& key);
  // The merge and consume rules on any pending-key list (the editor's state holder shares them).
  static void mergeRebuildKeys(QStringList& pending, const QStringList& keys);
  static bool consumeRebuildKey(QStringList& pending, const QString& key);
  // A keyed view: on every change, `rebuild` runs when `key` was pending (and consumes it).
  // The connection ends with `view`.
  QMetaObject::Connection connectKeyedView(QObject* view, const QString& key, std::function<void()> rebuild);
  // A view without a key: `rebuild` runs on every change.
  QMetaObject::Connection connectView(QObject* view, std::function<void()> rebuild);
  // Makes `provider` the state holder of `scope` and every view inside it.
  static void provide(QWidget* scope, TaskProviderBase* provider);
  // The state holder above `context` (or, for an overlay, the one in its window); null if none.
  static TaskProviderBase* of(const QWidget* context);

  // ---- Worker link ----
  // Sends the worker command 7 with the stored tool paths, both channels and the reporting facts.
  QCoro::Task<void> init();
  void startListening();
  // Ends the running process. With an id, only while that task is the running one.
  QCoro::Task<void> cancelRunningProcess(std::optional<QString> id = std::nullopt);

  // ---- Task completion ----
  // Picture, history row, usage record, then out of memory. Never fails: a record whose history
  // row cannot be written stays a success (its output exists); the error is reported, the user
  // is told that the history could not be saved, and the batch can end.
  QCoro::Task<void> saveAndRemoveFromMemory(QString id);
  // Moves the metadata tool's new file over its input (rename(2), which replaces). On success
  // the record's output path becomes the input path; on failure it is reported and the record
  // keeps the path of the file that really holds the output.
  void renameFile(OutputFile& file);

  // ---- Queueing frame ----
  // Shows the busy card, waits for `step`, keeps the card 500 ms, closes it and calls
  // `onDone`; a failure closes the card and shows "Something went wrong". Never fails.
  QCoro::Task<void> addToQueueWrapper(std::function<QCoro::Task<void>()> step, QWidget* context,
                                      std::function<void()> onDone = {});

  // ---- Output-folder settings (read on every call) ----
  std::optional<QString> isDirectorySet() const;
  bool isDefaultIsSelect() const;
  bool changeOutputDirectoryToDefault() const;

  // ---- Life ----
  // Drops the listeners, stops the worker (its queue is cleared, its process ended, its thread
  // stopped) and frees the output names of the tasks that will now never run.
  void dispose();
  bool isDisposed() const { return _disposed; }
  // Whether `holder` is still there and not disposed: what a continuation checks after a wait.
  static bool isAlive(const QPointer<TaskProviderBase>& holder) { return holder && !holder->isDisposed(); }

  // ---- Shared with the tools ----
  Feedback& feedback() const { return *_feedback; }
  std::shared_ptr<Feedback> feedbackHandle() const { return _feedback; }
  // The thumbnail of an input video (the frame at 1 s), made by the worker unless this file,
  // unchanged, has one already. Answers its path also when none could be made (a tile shows a
  // missing picture as none). Throws when the worker is gone.
  QCoro::Task<QString> inputThumbnail(QString filePath);
  // The embedded cover of an input audio file, copied unless it was before; none without one.
  QCoro::Task<std::optional<QString>> inputCover(QString filePath);
  // The thumbnails folder (Thumbnails::folder).
  static QString thumbnailsDir();
  // Waits `duration` on the UI thread's event loop, never less (a coarse timer may fire early).
  static QCoro::Task<void> pauseFor(std::chrono::milliseconds duration);

  // ---- Tools ----
  // Installs `tool` for its origin, replacing the one there (tests install stand-ins this way).
  void setTool(std::unique_ptr<ToolTasks> tool);
  // The tool of an origin; null when it has none yet.
  ToolTasks* tool(TaskFrom from) const;
  // The tool of type T (defined with ToolTasks); null when T's origin holds another object.
  template <class T>
  T* tool() const;
  // Every installed tool, in TaskFrom order.
  std::vector<ToolTasks*> tools() const;
  // Fails when no tool is installed for `from` or the inputs are of another kind.
  QCoro::Task<void> runQueueOperation(TaskFrom from, QueueInputs inputs);

  // The video editor's export, which is not a per-input tool.
  void registerPlaygroundQueue(PlaygroundQueueOperation operation);
  bool hasPlaygroundQueue() const { return static_cast<bool>(_playgroundQueue); }
  QCoro::Task<void> runPlaygroundQueue(VideoEditorOptions project, QWidget* context);
  // A failed or cancelled export whose project was queued again: its entry stays until an export
  // of that project succeeds, which makes it stale.
  void markExportRetried(const QString& recordId) { _retriedExports.insert(recordId); }

  // Frees the output name a queued record was given (its task has ended or never will run).
  static void releaseOutputPathOf(const OutputFile& record);

  // The note of the outputs being written (in the app folder). Each task's record goes in before
  // the task is queued and out once its end is settled; at its start the state holder settles
  // what an ended run left: it removes half-written outputs and gives finished ones their history
  // rows.
  static OutputJournal outputJournal();

 signals:
  // The change notification every view listens to.
  void changed();
  // Every progress sample of the running task, after it was stored as the record's lastStats.
  void statsStream(const Statistics& sample);
  // Every status message of the worker, after it was applied to the records.
  void statusStream(const TaskStatusMessage& message);

 private:
  void _onStats(const Statistics& sample);
  void _onStatus(const TaskStatusMessage& message);
  void _applyStatus(const TaskStatusMessage& message);
  QCoro::Task<void> _storePicture(std::shared_ptr<OutputFile> record);
  // Picture, history row and usage record of a finished output; answers whether the row was
  // written, nothing when the state holder went meanwhile.
  QCoro::Task<std::optional<bool>> _storeFinished(std::shared_ptr<OutputFile> record);
  // History row and usage record. The output's note goes once its row is written; a row that
  // cannot be written (a full disk, a locked database) keeps it and is tried again later.
  QCoro::Task<std::optional<bool>> _storeRow(std::shared_ptr<OutputFile> record);
  void _scheduleRowRetry();
  QCoro::Task<void> _retryUnsavedRows();
  // A success message's output facts into the record (the metadata tool's file replaces its input).
  void _takeSuccess(OutputFile& record, const TaskStatusMessage& message);
  QCoro::Task<void> _settleLeftovers();
  // An output whose programs all exited 0 but whose run ended before its row was written;
  // answers whether it is settled (its note can go).
  QCoro::Task<bool> _settleFinished(Json recordJson, OutputJournal::Run run);
  void _markNotStored(const std::shared_ptr<OutputFile>& record);
  // Removes the retried entries of the project `done` exported.
  void _dropRetriedExportsOf(const OutputFile& done);
  static QCoro::Task<void> _queueUsageRecord(OutputFile record);

  RunTaskWorker* _worker = nullptr;
  std::shared_ptr<Feedback> _feedback;
  std::map<TaskFrom, std::unique_ptr<ToolTasks>> _tools;
  PlaygroundQueueOperation _playgroundQueue;
  QSet<QString> _retriedExports;
  // Finished outputs whose history row could not be written yet, by id, and their next try.
  QMap<QString, std::shared_ptr<OutputFile>> _unsavedRows;
  QTimer* _rowRetry = nullptr;
  std::chrono::milliseconds _rowRetryGap{1000};
  bool _retryingRows = false;
  bool _disposed = false;
};

// The rebuild tests of keyed views, by view context.
namespace r {

// The state holder above `context` answers shouldRebuildVideo(key); false without one.
bool shouldRebuildVideo(const QString& key, const QWidget* context);

}  // namespace r
