/*
 * Links the tools, the task worker and the views. The constructor starts the worker and connects
 * its two ports; their messages then update the matching record in outputs and go on as signals. A
 * success passes to saveAndRemoveFromMemory, which makes a picture, writes the history row and
 * takes the record out of memory. Views follow changed() and the pending rebuildKeys, and find
 * their state holder through provide() and of(). Coroutines that touch members after a suspension
 * first check that the object is alive, and dispose() ends the link to the worker for good.
 */
#include "providers/task_base.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <stdexcept>
#include <utility>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QStandardPaths>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <qcoro/qcorotimer.h>

#include "models/analytics.h"
#include "models/app_database.h"
#include "models/get_options.h"
#include "models/tool_catalogue.h"
#include "providers/feedback.h"
#include "providers/queue_refused.h"
#include "providers/screen_registry.h"
#include "providers/tool_tasks.h"
#include "utils/app_folders.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/cache/refresh_notifier.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/output_path.h"
#include "utils/thumbnails.h"
#include "worker/run_task_worker.h"

namespace {

using namespace std::chrono_literals;

const QString kOutputList = QStringLiteral("outputList");

void reportText(const QString& message) { ErrorCatcher::instance()._handleAsyncError(message, QString()); }

// The views that hold a state holder for everything inside them.
QHash<const QWidget*, QPointer<TaskProviderBase>>& scopes() {
  // The values go null when a state holder is destroyed, so a reader has to test the value as well
  // as the key.
  static QHash<const QWidget*, QPointer<TaskProviderBase>> all;
  return all;
}

// Decides for _storePicture whether the worker is asked for a cover. A task outside this list
// whose output is no video keeps the thumbnail path it already has.
bool hasAudioOutputCover(TaskFrom from) {
  return from == TaskFrom::audioConverter || from == TaskFrom::audioMerger || from == TaskFrom::audioMetadata ||
         from == TaskFrom::audioExtractor;
}

}  // namespace

// The ports and the worker are made in the initialiser list because init() hands the ports'
// senders to the worker. Nobody awaits init() or _settleLeftovers(), so either may still be under
// way when the constructor returns.
TaskProviderBase::TaskProviderBase(std::shared_ptr<Feedback> feedback, QObject* parent)
    : QObject(parent),
      statsReceivePort(ProgressReceivePort::create()),
      statusReceivePort(StatusReceivePort::create()),
      _worker(new RunTaskWorker()),
      _feedback(feedback ? std::move(feedback) : makeDefaultFeedback()) {
  runUnawaited(init());
  startListening();
  runUnawaited(_settleLeftovers());
}

TaskProviderBase::~TaskProviderBase() { dispose(); }

// After dispose() a call ends in a logic_error instead of a null dereference; in a coroutine the
// error surfaces where its task is awaited.
RunTaskWorker& TaskProviderBase::worker() const {
  if (!_worker) throw std::logic_error("The task worker was stopped: the state holder is disposed");
  return *_worker;
}

// ---- Navigation ----

void TaskProviderBase::changeShowenScreen(const QString& id) {
  // Saved before the overwrite. Only one step is remembered: showing A, then B, then C leaves B as
  // the previous screen.
  previousScreen = shownScreen;
  shownScreen = id;
  notify({QStringLiteral("homeScreen")});
}

void TaskProviderBase::openScreen(const QString& id) {
  selectedTool = id;
  notify({QStringLiteral("homeScreen")});
}

QWidget* TaskProviderBase::getCurrentScreen(const QString& id, QWidget* parent) const {
  return ScreenRegistry::instance().create(id, parent);
}

// ---- Selective rebuild ----

void TaskProviderBase::mergeRebuildKeys(QStringList& pending, const QStringList& keys) {
  // Pending keys stay unique: {a} merged with {a, b} gives {a, b}. A key held twice would answer
  // true twice in consumeRebuildKey and rebuild a view once too often.
  for (const QString& key : keys) {
    if (!pending.contains(key)) pending.append(key);
  }
}

bool TaskProviderBase::consumeRebuildKey(QStringList& pending, const QString& key) {
  // Asking uses the key up: the first caller gets true, the next one false until the key is
  // notified again.
  return pending.removeOne(key);
}

// The keys go in before the signal, since the views look for them while changed() is being
// delivered. A key that nobody consumes stays pending for a later notify(), and an empty list
// still reaches the views of connectView().
void TaskProviderBase::notify(const QStringList& keys) {
  mergeRebuildKeys(rebuildKeys, keys);
  emit changed();
}

bool TaskProviderBase::shouldRebuildVideo(const QString& key) { return consumeRebuildKey(rebuildKeys, key); }

// `view` is the context object, so Qt drops the connection when it is destroyed and `rebuild` is
// not called for a dead view. As a key is consumed by the first view that asks, two views
// connected under one key do not both rebuild from a single notify().
QMetaObject::Connection TaskProviderBase::connectKeyedView(QObject* view, const QString& key,
                                                           std::function<void()> rebuild) {
  return connect(this, &TaskProviderBase::changed, view, [this, key, rebuild = std::move(rebuild)] {
    if (shouldRebuildVideo(key)) rebuild();
  });
}

// Runs on every changed(), whatever the keys, and consumes none of them.
QMetaObject::Connection TaskProviderBase::connectView(QObject* view, std::function<void()> rebuild) {
  return connect(this, &TaskProviderBase::changed, view, [rebuild = std::move(rebuild)] { rebuild(); });
}

void TaskProviderBase::provide(QWidget* scope, TaskProviderBase* provider) {
  if (!scope) return;
  // A second call for the same widget replaces its state holder.
  scopes().insert(scope, QPointer<TaskProviderBase>(provider));
  // Removes the entry with its widget, so the table holds no dangling keys. The handler uses
  // `scope` only as a key, because the widget is already being torn down when destroyed() is
  // emitted.
  QObject::connect(scope, &QObject::destroyed, [scope] { scopes().remove(scope); });
}

// The nearest scope on the parent chain wins. A scope whose state holder is gone is passed over
// and the search goes on upwards.
TaskProviderBase* TaskProviderBase::of(const QWidget* context) {
  for (const QWidget* widget = context; widget; widget = widget->parentWidget()) {
    const auto found = scopes().constFind(widget);
    if (found != scopes().constEnd() && *found) return found->data();
  }
  // Cards, dialogs and sheets sit on the window above the scope: take the scope in the window.
  if (!context) return nullptr;
  const QWidget* window = context->window();
  // QHash has no fixed order: with several scopes in one window, which of them is found is not
  // defined.
  for (auto it = scopes().constBegin(); it != scopes().constEnd(); ++it) {
    if (*it && (it.key() == window || window->isAncestorOf(it.key()))) return it->data();
  }
  return nullptr;
}

// Without a state holder around `context` the answer is false. A true answer has consumed the key,
// so ask once per rebuild and keep the result.
bool r::shouldRebuildVideo(const QString& key, const QWidget* context) {
  TaskProviderBase* provider = TaskProviderBase::of(context);
  return provider && provider->shouldRebuildVideo(key);
}

// ---- Worker link ----

QCoro::Task<void> TaskProviderBase::init() {
  const QString tempDir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
  const QString supportDir = AppFolders::supportDir();
  const BoxStorageImplementation& settings = Cache::settingsBox();
  // The setup stores both before a state holder is made; a missing one reaches the worker as an
  // empty path, so its tasks fail and are reported instead of running a wrong program.
  const QString ffmpegPath = settings.get(QStringLiteral("useLocalFfmpeg")).toString();
  const QString magickPath = settings.get(QStringLiteral("useLocalMagick")).toString();
  const QVariant sendErrorReport = settings.get(QStringLiteral("sendErrorReport"));
  const ErrorCatcher& catcher = ErrorCatcher::instance();
  // A report setting that was never stored counts as on; only a stored false turns the reports
  // off.
  co_await worker().init(tempDir, supportDir, ffmpegPath, magickPath, statsReceivePort->sendPort(),
                         statusReceivePort->sendPort(), catcher.deviceParameters(),
                         catcher.applicationParameters(), sendErrorReport.isNull() || sendErrorReport.toBool());
}

void TaskProviderBase::startListening() {
  // With Qt::UniqueConnection a repeated call adds no second connection, which would handle each
  // message twice. Qt supports this flag for member functions but not for lambdas.
  connect(statsReceivePort.get(), &ProgressReceivePort::received, this, &TaskProviderBase::_onStats,
          Qt::UniqueConnection);
  connect(statusReceivePort.get(), &StatusReceivePort::received, this, &TaskProviderBase::_onStatus,
          Qt::UniqueConnection);
}

// Only passes the request on. The record changes when the worker's status message arrives in
// _applyStatus.
QCoro::Task<void> TaskProviderBase::cancelRunningProcess(std::optional<QString> id) {
  co_await worker().cancelProcess(std::move(id));
}

// Listeners see the record already updated, as they did when the stream delivered its events
// after the handler had run.
void TaskProviderBase::_onStats(const Statistics& sample) {
  // A message may still be delivered after dispose(); it is ignored.
  if (_disposed) return;
  // The sample is booked to the task in runningId, set by the last "running" message. With no task
  // running no record takes it, but the signal is still sent.
  if (runningId) {
    if (const auto record = outputs.value(*runningId)) record->lastStats = sample;
  }
  emit statsStream(sample);
}

void TaskProviderBase::_onStatus(const TaskStatusMessage& message) {
  if (_disposed) return;
  _applyStatus(message);
  // Asked again because _applyStatus notifies the views, and a listener may have called dispose()
  // in the meantime.
  if (_disposed) return;
  emit statusStream(message);
}

void TaskProviderBase::_applyStatus(const TaskStatusMessage& message) {
  const std::shared_ptr<OutputFile> record = outputs.value(message.id);
  // The worker only reports queued ids; a record cleared or retried meanwhile is gone. A cancel
  // is final: its second report (cancel command and queue loop) changes nothing, nor does a late
  // message of a task whose queued row was cancelled as the worker took it. Either way nothing
  // of the task is kept.
  if (!record || record->status == OutputStatus::cancelled) {
    // A "running" message means the program may still be writing its output, so the journal note
    // stays until a later message ends the task.
    if (message.status != OutputStatus::running) outputJournal().drop(message.id);
    return;
  }

  record->status = message.status;
  record->timeTook = std::chrono::milliseconds(message.timeOrZero());

  switch (message.status) {
    case OutputStatus::success:
      // Has to come before _takeSuccess, which overwrites outputPath with the path from the
      // message and, for audio metadata, with the input's path. The path set at queueing would
      // then no longer be known here.
      releaseOutputPathOf(*record);
      _takeSuccess(*record, message);
      _dropRetriedExportsOf(*record);
      runningId.reset();
      notify({kOutputList});
      // Comes last because it removes the record from outputs once it is stored; the local shared
      // pointer keeps the record alive until this method returns.
      runUnawaited(saveAndRemoveFromMemory(record->id));
      break;
    case OutputStatus::running:
      runningId = message.id;
      notify({kOutputList});
      break;
    case OutputStatus::cancelled:
    case OutputStatus::failed:
      // A message without a reason leaves an earlier one in place.
      if (message.reason) record->failReason = message.reason;
      releaseOutputPathOf(*record);
      // The cancel command's message comes at once, while the program may still write: the note
      // of its output stays until the queue loop's message (with a time) says it is gone.
      if (message.time) outputJournal().drop(message.id);
      runningId.reset();
      // A failed or cancelled task leaves the total, while a success stays in it and raises
      // doneCount instead: from 5 queued, one failure and two successes give queuedCount 4 and
      // doneCount 2. The test keeps the count from going below zero.
      if (queuedCount > 0) --queuedCount;
      notify({kOutputList});
      break;
    default:
      break;
  }
}

// ---- Task completion ----

QCoro::Task<void> TaskProviderBase::saveAndRemoveFromMemory(QString id) {
  // Watches for the object's end across the suspension below. `id` is taken by value for the same
  // reason: a reference could outlive the caller's string.
  QPointer<TaskProviderBase> self(this);
  const std::shared_ptr<OutputFile> record = outputs.value(id);
  // A record removed or no longer marked a success is left alone.
  if (!record || record->status != OutputStatus::success) co_return;

  QCoro::Task<std::optional<bool>> storing = _storeFinished(record);
  const std::optional<bool> stored = co_await std::move(storing);
  // No value means that the state holder went away while storing, so no member may be touched any
  // more.
  if (!stored || !isAlive(self)) co_return;
  // The output is finished (and its original may be gone): it stays a success.
  if (!*stored) _markNotStored(record);

  // Done even when the row could not be written; _unsavedRows then holds the record for the later
  // try.
  outputs.remove(id);
  if (*stored) {
    RefreshNotifier& refresh = Cache::refreshNotifier();
    // Raised only when a row was really added.
    refresh.setValue(refresh.value() + 1);
  }
  ++doneCount;
  notify({});
  // Failed and cancelled records stay in outputs, so the counters run on until those are gone too.
  // The views are told twice: first with the final doneCount, then with both counters at zero.
  if (outputs.isEmpty()) {
    queuedCount = 0;
    doneCount = 0;
    notify({});
    runUnawaited(Analytics::sendData());
  }
}

// Answers true when the history row is written, false when it is not, and nothing when the state
// holder ended meanwhile. The picture comes first because its path is part of the record that is
// then stored.
QCoro::Task<std::optional<bool>> TaskProviderBase::_storeFinished(std::shared_ptr<OutputFile> record) {
  QPointer<TaskProviderBase> self(this);
  // A missing picture does not keep a finished output out of the history.
  try {
    co_await _storePicture(record);
  } catch (...) {
    if (!isAlive(self)) co_return std::nullopt;
    ErrorCatcher::instance().reportException(std::current_exception());
  }
  if (!isAlive(self)) co_return std::nullopt;

  QCoro::Task<std::optional<bool>> storing = _storeRow(record);
  co_return co_await std::move(storing);
}

// Runs in a fixed order: the row, then the journal note, then the usage record. The note goes only
// after the row is written, so a failed write still has a trace of the output to start from.
QCoro::Task<std::optional<bool>> TaskProviderBase::_storeRow(std::shared_ptr<OutputFile> record) {
  QPointer<TaskProviderBase> self(this);
  bool stored = true;
  try {
    co_await Cache::database().addFile(*record);
  } catch (...) {
    if (!isAlive(self)) co_return std::nullopt;
    ErrorCatcher::instance().reportException(std::current_exception());
    stored = false;
  }
  if (!isAlive(self)) co_return std::nullopt;
  if (!stored) {
    // A full disk or a locked database: the note keeps the output for a later try (and for the
    // next start, should this run end first).
    _unsavedRows.insert(record->id, record);
    _scheduleRowRetry();
    // The caller takes the record out of outputs all the same; the shared pointer in _unsavedRows
    // keeps it alive.
    co_return false;
  }
  // Settled: the row is written.
  outputJournal().drop(record->id);
  // The row is stored: a usage record that cannot be made is only reported.
  try {
    co_await _queueUsageRecord(*record);
  } catch (...) {
    if (!isAlive(self)) co_return std::nullopt;
    ErrorCatcher::instance().reportException(std::current_exception());
  }
  if (!isAlive(self)) co_return std::nullopt;
  co_return true;
}

// Once an export of a project succeeds, its earlier failed or cancelled attempts listed in
// _retriedExports are removed. If project P succeeds and the list names a failed export of P, a
// failed one of Q and an id without a record, the first loses its record and its entry, the second
// stays and the third loses its entry.
void TaskProviderBase::_dropRetriedExportsOf(const OutputFile& done) {
  if (done.from != TaskFrom::videosPlayground || !done.videoEditorOptions) return;
  for (auto it = _retriedExports.begin(); it != _retriedExports.end();) {
    const std::shared_ptr<OutputFile> old = outputs.value(*it);
    const bool gone = !old || !old->videoEditorOptions;
    const bool same = !gone && old->videoEditorOptions->id == done.videoEditorOptions->id &&
                      (old->status == OutputStatus::failed || old->status == OutputStatus::cancelled);
    if (same) outputs.remove(*it);
    // erase() returns the next position, so the iterator is advanced by hand only when the entry
    // stays.
    it = gone || same ? _retriedExports.erase(it) : std::next(it);
  }
}

void TaskProviderBase::_takeSuccess(OutputFile& record, const TaskStatusMessage& message) {
  record.status = OutputStatus::success;
  record.timeTook = std::chrono::milliseconds(message.timeOrZero());
  // The path the worker reports takes the place of the one set at queueing.
  record.outputPath = message.outputPath;
  record.outputInfo = message.outputInfo;
  record.outputImageInfo = message.outputImageInfo;
  // Has to follow the assignment of outputPath, which renameFile takes as the file to move.
  if (record.from == TaskFrom::audioMetadata) renameFile(record);
}

QCoro::Task<void> TaskProviderBase::_storePicture(std::shared_ptr<OutputFile> record) {
  // Without an output path there is nothing to take a picture from.
  if (!record->outputPath) co_return;
  const QString output = *record->outputPath;
  if (record->outputIsVideoFile()) {
    const QString picture = Thumbnails::outputPicturePath(output, record->id);
    co_await worker().generateThumbnail(output, picture);
    // Set also when no picture was made: views show a missing file as no picture.
    record->thumbnailPath = picture;
  } else if (hasAudioOutputCover(record->from)) {
    const QString picture = Thumbnails::outputPicturePath(output, record->id);
    bool copied = false;
    try {
      copied = co_await worker().generateAlbumCover(output, picture);
    } catch (...) {
      // Clears the path the record held before, so that it names no picture that does not belong
      // to the output. The error goes on to _storeFinished, which reports it and still stores the
      // row.
      record->thumbnailPath.reset();
      throw;
    }
    record->thumbnailPath = copied ? std::optional<QString>(picture) : std::nullopt;
  }
}

void TaskProviderBase::_markNotStored(const std::shared_ptr<OutputFile>& record) {
  // A finished output is a success whether or not its history row could be written: the user
  // learns that only the history is missing, and the error is reported by the caller.
  QWidget* context = nullptr;
  // Looks for a widget that provides this object, to show the message on; without one the context
  // stays null. The cast only undoes the const of the key type, as provide() was given a non-const
  // widget.
  for (auto it = scopes().constBegin(); it != scopes().constEnd(); ++it) {
    if (it->data() == this) context = const_cast<QWidget*>(it.key());
  }
  const QString name = record->outputPath ? QFileInfo(*record->outputPath).fileName() : QString();
  feedback().showErrorMessage(context, name.isEmpty()
                                           ? QStringLiteral("The history could not be saved")
                                           : QStringLiteral("%1 is done, but the history could not be saved").arg(name));
}

// Takes the record by value, so the copy lives in the coroutine frame and the lambda below can
// refer to it across suspensions. Whatever is thrown here is caught in _storeRow, where the row
// already counts as stored.
QCoro::Task<void> TaskProviderBase::_queueUsageRecord(OutputFile record) {
  const QVariant sendData = Cache::settingsBox().get(QStringLiteral("sendData"));
  // A setting that was never stored counts as permission; only a stored false stops the record.
  if (!sendData.isNull() && !sendData.toBool()) co_return;
  if (record.from == TaskFrom::audioMetadata) co_return;

  const Json options = getOptions(record);
  const std::chrono::microseconds took = record.timeTook.value_or(std::chrono::microseconds(0));
  // A lambda, so that missing output information is an error only in the branches that ask for it;
  // image tasks use their own pair of records.
  const auto outputInfo = [&record] {
    if (!record.outputInfo) throw std::runtime_error("No output information for the usage record of " + record.id.toStdString());
    return *record.outputInfo;
  };

  if (record.from == TaskFrom::audioMerger || record.from == TaskFrom::videoMerger) {
    // Missing merger options count as zero inputs.
    const int count = record.from == TaskFrom::audioMerger
                          ? static_cast<int>(record.audioMergerOptions ? record.audioMergerOptions->size() : 0)
                          : static_cast<int>(record.videoMergerOptions ? record.videoMergerOptions->size() : 0);
    co_await Analytics::fromMergers(count, options, outputInfo(), took, record.from);
  } else if (record.fromImage()) {
    if (!record.inputImageInfo || !record.outputImageInfo) {
      throw std::runtime_error("No image information for the usage record of " + record.id.toStdString());
    }
    co_await Analytics::addImagedata(*record.inputImageInfo, options, *record.outputImageInfo, took, record.from);
  } else {
    co_await Analytics::addInputDataForAudioVideo(record.inputInfo, options, outputInfo(), took, record.from);
  }
}

void TaskProviderBase::renameFile(OutputFile& file) {
  // Without a source path nothing is moved, and the input stays as it was.
  if (!file.outputPath || file.outputPath->isEmpty()) {
    reportText(QStringLiteral("The tagged file of %1 cannot replace its input: the task gave no output path")
                   .arg(file.inputPath));
    return;
  }
  const QString source = *file.outputPath;
  // std::rename takes the bytes of the file system's encoding, not a QString.
  const QByteArray from = QFile::encodeName(source);
  const QByteArray to = QFile::encodeName(file.inputPath);
  // rename(2) replaces the target in one step; QFile::rename refuses to overwrite.
  if (std::rename(from.constData(), to.constData()) != 0) {
    // Read at once, since the calls that build the message could change errno. rename() also fails
    // when the two paths lie on different file systems, and that case ends here too.
    const int error = errno;
    reportText(QStringLiteral("The tagged file %1 could not replace %2: %3")
                   .arg(source, file.inputPath, QString::fromLocal8Bit(std::strerror(error))));
    // The user learns where the new tags are: the input is untouched, the new file beside it.
    QWidget* context = nullptr;
    for (auto it = scopes().constBegin(); it != scopes().constEnd(); ++it) {
      if (it->data() == this) context = const_cast<QWidget*>(it.key());
    }
    feedback().showErrorMessage(context, QStringLiteral("%1 could not be replaced; the new tags are in %2")
                                             .arg(QFileInfo(file.inputPath).fileName(), QFileInfo(source).fileName()));
    return;
  }
  // Only after a successful move: the tagged file now lies at the input's path. On failure
  // outputPath goes on naming the separate file.
  file.outputPath = file.inputPath;
}

// ---- Queueing frame ----

QCoro::Task<void> TaskProviderBase::addToQueueWrapper(std::function<QCoro::Task<void>()> step, QWidget* context,
                                                      std::function<void()> onDone) {
  // This object and the view may both go away during the awaits below, so each is held by a
  // pointer that turns null.
  QPointer<TaskProviderBase> self(this);
  QPointer<QWidget> view(context);
  // A shared copy, so that the card can be closed and a message shown even after the state holder
  // is gone.
  const std::shared_ptr<Feedback> shown = _feedback;
  const std::unique_ptr<LoadingCard> card =
      shown->showLoading(view.data(), QStringLiteral("Preparing..."), QStringLiteral("Adding files to the queue..."));
  std::exception_ptr failure;
  QString refusal;
  try {
    co_await step();
    // Keeps the card up for at least half a second, so that a quick step does not make it flash.
    co_await pauseFor(500ms);
    card->close();
    // Runs only when the step succeeded and this object is alive. The card is closed by then, and
    // an exception from onDone ends in the same failure message as one from the step.
    if (isAlive(self) && onDone) onDone();
  } catch (const QueueRefused& refused) {
    // This handler has to stand before the general one, which would otherwise take a refusal for a
    // program error and report it.
    refusal = refused.message();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!refusal.isEmpty()) {
    card->close();
    shown->showErrorMessage(view.data(), refusal);
    co_return;
  }
  if (!failure) co_return;
  card->close();
  shown->showErrorMessage(view.data(), QStringLiteral("Something went wrong"));
  ErrorCatcher::instance().reportException(failure);
}

// ---- Output-folder settings ----

std::optional<QString> TaskProviderBase::isDirectorySet() const {
  const QVariant value = Cache::settingsBox().get(QStringLiteral("outputDir"));
  if (value.isNull()) return std::nullopt;
  return value.toString();
}

bool TaskProviderBase::isDefaultIsSelect() const {
  const QVariant value = Cache::settingsBox().get(QStringLiteral("isoutputDirIsDefault"));
  return !value.isNull() && value.toBool();
}

// Needs both settings: the flag alone gives false, as there would be no stored folder to switch
// to.
bool TaskProviderBase::changeOutputDirectoryToDefault() const {
  return isDefaultIsSelect() && isDirectorySet().has_value();
}

// ---- Life ----

void TaskProviderBase::dispose() {
  // The destructor calls this again after an explicit dispose(), so a second call must do nothing.
  // The flag is set first so that whatever the steps below set off already sees the object as
  // disposed.
  if (_disposed) return;
  _disposed = true;
  disconnect();  // every listener of this object's signals
  statsReceivePort->disconnect(this);
  statusReceivePort->disconnect(this);
  // Queued and running tasks still hold their output paths. Finished, failed and cancelled ones
  // gave them back in _applyStatus.
  for (const auto& record : outputs) {
    if (record->status == OutputStatus::inQueue || record->status == OutputStatus::running) {
      releaseOutputPathOf(*record);
    }
  }
  // Rows still unwritten stay in the journal for the next start.
  if (_rowRetry) _rowRetry->stop();
  // The worker's destructor clears its queue, ends its processes and stops its thread.
  delete _worker;
  // Makes worker() throw from here on instead of handing out a deleted object.
  _worker = nullptr;
}

// ---- Shared with the tools' task objects ----

QString TaskProviderBase::thumbnailsDir() { return Thumbnails::folder(); }

// Suspends the caller while the event loop goes on. The timer lives in the coroutine frame and so
// lasts until the timeout.
QCoro::Task<void> TaskProviderBase::pauseFor(std::chrono::milliseconds duration) {
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setSingleShot(true);
  timer.start(duration);
  co_await qCoro(timer).waitForTimeout();
}

QCoro::Task<QString> TaskProviderBase::inputThumbnail(QString filePath) {
  const QString picture = Thumbnails::inputPicturePath(filePath, QStringLiteral("frame at 1 s"));
  // A missing file has size 0, so a missing and an empty picture are both made anew; any other is
  // reused without asking the worker.
  if (QFileInfo(picture).size() > 0) co_return picture;
  // The worker writes under a passing name, so a half-written picture never stands under the name
  // that the test above accepts.
  const QString part = Thumbnails::passingNameOf(picture);
  QCoro::Task<void> making = worker().generateThumbnail(filePath, part);
  co_await std::move(making);
  // The result is not looked at: the path is returned even when no picture was made. inputCover,
  // in contrast, answers with no value.
  Thumbnails::putInPlace(part, picture);
  co_return picture;
}

QCoro::Task<std::optional<QString>> TaskProviderBase::inputCover(QString filePath) {
  const QString picture = Thumbnails::inputPicturePath(filePath, QStringLiteral("cover"));
  if (QFileInfo(picture).size() > 0) co_return picture;
  const QString part = Thumbnails::passingNameOf(picture);
  QCoro::Task<bool> copying = worker().generateAlbumCover(filePath, part);
  const bool copied = co_await std::move(copying);
  // The file is put in place only if a cover was copied. In either failure the partial file is
  // removed, so nothing is left behind under the passing name.
  if (!copied || !Thumbnails::putInPlace(part, picture)) {
    QFile::remove(part);
    co_return std::nullopt;
  }
  co_return picture;
}

void TaskProviderBase::setTool(std::unique_ptr<ToolTasks> tool) {
  if (!tool) throw std::invalid_argument("No tool to install");
  const TaskFrom from = tool->from();
  // A tool already installed for the same task kind is destroyed here, so pointers obtained
  // earlier from tool() or tools() must not be kept across this call.
  _tools[from] = std::move(tool);
}

// The pointer stays owned by this object; null means that no tool is installed for `from`.
ToolTasks* TaskProviderBase::tool(TaskFrom from) const {
  const auto found = _tools.find(from);
  return found == _tools.end() ? nullptr : found->second.get();
}

std::vector<ToolTasks*> TaskProviderBase::tools() const {
  std::vector<ToolTasks*> list;
  for (const auto& [from, tool] : _tools) list.push_back(tool.get());
  return list;
}

QCoro::Task<void> TaskProviderBase::runQueueOperation(TaskFrom from, QueueInputs inputs) {
  ToolTasks* found = tool(from);
  if (!found) throw std::runtime_error("No queueing operation for " + taskFromText(from).toStdString());
  // Indexed by the alternative that `inputs` holds, so the order must match that of QueueInputs:
  // index 1 stands for audio and is refused by a tool whose inputKind is video.
  static constexpr InputKind kKindOf[] = {InputKind::video, InputKind::audio, InputKind::image};
  if (kKindOf[inputs.index()] != found->info().inputKind) {
    throw std::invalid_argument("The inputs are not of the kind " + taskFromText(from).toStdString() + " takes");
  }
  QCoro::Task<void> queued = found->addToQueue(std::move(inputs));
  co_await std::move(queued);
}

void TaskProviderBase::registerPlaygroundQueue(PlaygroundQueueOperation operation) {
  _playgroundQueue = std::move(operation);
}

QCoro::Task<void> TaskProviderBase::runPlaygroundQueue(VideoEditorOptions project, QWidget* context) {
  if (!_playgroundQueue) throw std::runtime_error("No queueing operation for the video editor's export");
  // A copy in the coroutine frame: the callable has to outlive the await even if another one is
  // registered, or this object ends, in the meantime.
  const auto operation = _playgroundQueue;
  co_await operation(std::move(project), context);
}

void TaskProviderBase::releaseOutputPathOf(const OutputFile& record) {
  // A record without a path, or with an empty one, has nothing to give back.
  if (record.outputPath && !record.outputPath->isEmpty()) releaseOutputPath(*record.outputPath);
}
