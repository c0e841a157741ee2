#include "worker/run_task.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include "models/image_info_x.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/error_catcher/http_handler.h"
#include "utils/next_signal.h"
#include "utils/task_helper/image_size_reader.h"
#include "utils/task_helper/task_helper.h"
#include "utils/task_helper/task_helper_session.h"
#include "worker/output_check.h"
#include "worker/output_journal.h"
#include "worker/task_failure_reason.h"

namespace {

// How long teardown waits for killed processes to be reaped.
constexpr std::chrono::milliseconds kShutdownWait{5000};

// The closest two samples of a magick run follow each other: a small picture's steps report
// within a millisecond, a large one's once per row of pixels. A row shows no more than this, and
// every sample wakes the UI thread.
constexpr std::chrono::milliseconds kMagickSampleGap{50};

std::int64_t wholeMillisOf(std::chrono::microseconds d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// A real number as the worker's texts write it: shortest form, always with a decimal point.
QString realText(double value) {
  QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
  if (!text.contains('.') && !text.contains('e')) text += QStringLiteral(".0");
  return text;
}

void reportFailedCommand(const RunTaskArgs& command, const TaskHelperSession& session) {
  ErrorCatcher::instance()._handleAsyncError(
      QStringLiteral("command: ") + command.args.join(' ') + QStringLiteral(" \n") + session.stderr(), session.stdout(),
      QStringLiteral("ffmpeg"));
}

void reportFailedMagick(const RunTaskArgs& command, const TaskHelperSession& session) {
  ErrorCatcher::instance()._handleAsyncError(command.args.join(' ') + QStringLiteral("\n\n") + session.stderr(),
                                             session.stdout(), QStringLiteral("magick"));
}

void reportTaskFailure(std::exception_ptr error) {
  // No stack trace exists in C++: the failure's type stands in for it.
  ErrorCatcher::instance()._handleAsyncError(exceptionText(error), exceptionTypeName(error), QStringLiteral("ffmpeg"));
}

void dropRunNote(const QString& id) {
  if (const std::optional<OutputJournal> journal = OutputJournal::ofThisThread()) journal->dropRun(id);
}

// The worker's note of a run (see OutputJournal); nothing is noted before init. Why the note
// could not be written, empty once it is.
QString noteRun(const QString& id, const OutputJournal::Run& run) {
  const std::optional<OutputJournal> journal = OutputJournal::ofThisThread();
  if (!journal) return {};
  const int error = journal->writeRun(id, run);
  return error == 0 ? QString() : journal->unwrittenReason(error);
}

// Noted before the task's first program starts: why it must not start (its record or its run
// could not be noted, so nothing the next start could settle may be made), empty when it may.
QString noteStart(const RunTaskModel& task, const OutputJournal::Run& run) {
  if (!task.unnoted.isEmpty()) return task.unnoted;
  return noteRun(task.id, run);
}

// A finished run whose note could not say so keeps no note: the next start would take the whole
// output for a half-written one and remove it.
void noteFinished(const QString& id, const OutputJournal::Run& run) {
  if (!noteRun(id, run).isEmpty()) dropRunNote(id);
}

// Noted before the first program of a task starts.
OutputJournal::Run startedRun(const QString& outputPath) {
  OutputJournal::Run run;
  run.outputPath = outputPath;
  run.existedBefore = QFileInfo::exists(outputPath);
  return run;
}

std::runtime_error noCommand(const QString& id) {
  return std::runtime_error("Task " + id.toStdString() + " has no command");
}

std::runtime_error missingOutput(const QString& path) {
  return std::runtime_error("no output file was written (" + QFileInfo(path).fileName().toStdString() + ")");
}

// Why a task ended in an error of its own (no tool's exit code to read): a vanished input first.
QString failureReasonOf(const RunTaskModel& task, std::exception_ptr error) {
  const QString missing = TaskFailureReason::missingInput(task.inputPaths);
  return missing.isEmpty() ? QStringLiteral("The task could not be run: ") + exceptionText(error) : missing;
}

}  // namespace

RunTask::RunTask(QObject* parent) : QObject(parent) {}

RunTask::~RunTask() {
  // Suspended work refers to this object: let it finish before the members go.
  if (!_stopping) shutdown();
}

QCoro::Task<void> RunTask::init(QString tempDir, QString supportDir, QString ffmpegPath, QString magickPath,
                                ProgressSendPort statsPort, StatusSendPort statusPort, Json deviceFacts,
                                Json applicationFacts, bool sendErrorReport) {
  const Busy busy(this);
  _statsPort = std::move(statsPort);
  _statusPort = std::move(statusPort);
  co_await TaskHelper::instance().initialize(supportDir, ffmpegPath, magickPath, tempDir);
  if (!_reportClient) _reportClient = new QNetworkAccessManager(this);
  runUnawaited(ErrorCatcher::instance().initCatcher(std::make_shared<HttpHandler>(_reportClient), sendErrorReport,
                                                    std::move(deviceFacts), std::move(applicationFacts)));
}

QCoro::Task<void> RunTask::addTasks(QList<RunTaskModel> models) {
  for (RunTaskModel& model : models) {
    auto it =
        std::find_if(_queue.begin(), _queue.end(), [&](const RunTaskModel& queued) { return queued.id == model.id; });
    if (it != _queue.end()) {
      *it = std::move(model);
    } else {
      _queue.push_back(std::move(model));
    }
  }
  co_return;
}

QCoro::Task<bool> RunTask::isRunning() { co_return _running; }

QCoro::Task<void> RunTask::runAsync() {
  // One loop at a time: two callers that both saw isRunning false must not start two.
  if (_running || _stopping) co_return;
  // Eager: the loop runs up to its first wait before this answers.
  runUnawaited(_loop());
}

QCoro::Task<void> RunTask::_loop() {
  const Busy busy(this);
  while (true) {
    if (_queue.empty() || _stopping) {
      // The loop works until the last success has gone; tasks added meanwhile are taken.
      if (_finishing > 0) {
        auto finished = nextSignal(this, &RunTask::finishingDone);
        co_await std::move(finished);
        continue;
      }
      // Nothing more to run for now: the run folder kept for a next picture goes.
      TaskHelperSession::keepSpareScratchOnThisThread(false);
      _running = false;
      co_return;
    }
    _running = true;
    TaskHelperSession::keepSpareScratchOnThisThread(true);
    QElapsedTimer watch;
    watch.start();
    const RunTaskModel task = _queue.front();
    _cancelledId.reset();
    if (!task.isImage) {
      co_await _runFfmpegTask(task, watch);
    } else {
      co_await _runMagickTask(task, watch);
    }
    _removeFromQueue(task.id);
    _currentId.reset();
    _cancelledId.reset();
    emit taskEnded(task.id);
  }
}

QCoro::Task<void> RunTask::_runFfmpegTask(RunTaskModel task, QElapsedTimer watch) {
  // Set before "running" goes out: a cancel that answers that message must find its task,
  // even while the first process is still starting.
  _currentId = task.id;
  _send(TaskStatusMessage::running(task.id));
  _progress = Progress{};
  for (const RunTaskArgs& command : task.commands) {
    _progress.totalMs += wholeMillisOf(command.duration);
    _progress.expectedMs[command.argId] = wholeMillisOf(command.duration);
  }
  // Taken now: a cancel or a queue change must not make the loop lose the partial output.
  const QString outputPath = task.outputPath;
  OutputStatus status = OutputStatus::running;
  std::int64_t endMs = 0;
  std::exception_ptr failure;
  QString reason;
  OutputJournal::Run run = startedRun(outputPath);
  bool noted = false;
  // What the inputs were as the task began: one changed under the run is the reason it failed.
  const QList<TaskFailureReason::InputStamp> inputsBefore = TaskFailureReason::stampInputs(task.inputPaths);

  try {
    for (const RunTaskArgs& command : task.commands) {
      _progress.doneMs[command.argId] = 0;
      if (_cancelled(task.id) || _stopping) {
        // Cancelled between two commands: the next one is never started.
        endMs = watch.elapsed();
        status = OutputStatus::cancelled;
        break;
      }
      if (!noted) {
        // Before anything is written: a crash from here on leaves a note of the output.
        reason = noteStart(task, run);
        if (!reason.isEmpty()) {
          endMs = watch.elapsed();
          status = OutputStatus::failed;
          break;
        }
        noted = true;
      }
      const QString argId = command.argId;
      // Named, not made inside the co_await: GCC 12 would destroy that temporary twice.
      TaskHelperBase::StatsCallback onStats = [this, argId](const Statistics& sample) {
        _onFfmpegStats(argId, sample);
      };
      TaskHelperSessionPtr session =
          co_await TaskHelper::instance().runAsync(command.args, std::move(onStats), command.duration);
      _currentProcess = session.get();
      if (_cancelled(task.id)) {
        session->terminate();  // the cancel came while the process was starting
      } else {
        _currentId = task.id;
      }
      const int exitCode = co_await session->waitForExit();
      _currentProcess = nullptr;
      endMs = watch.elapsed();
      // A quit that came as the program ended its work keeps the output: it is whole.
      const bool finishedAtQuit = _stopping && exitCode == 0;
      if ((_cancelled(task.id) && !finishedAtQuit) || exitCode == 255) {
        status = OutputStatus::cancelled;
        break;
      }
      if (exitCode != 0) {
        reportFailedCommand(command, *session);
        reason = TaskFailureReason::ofToolRun(task.inputPaths, session->stderr(), QStringLiteral("ffmpeg"), exitCode,
                                              inputsBefore, {session->exitSignal(), outputPath});
        status = OutputStatus::failed;
        break;
      }
      status = OutputStatus::success;
    }
  } catch (...) {
    failure = std::current_exception();
  }

  if (failure) {
    _currentProcess = nullptr;
    endMs = watch.elapsed();
    if (_cancelled(task.id)) {
      status = OutputStatus::cancelled;
    } else {
      reportTaskFailure(failure);
      reason = failureReasonOf(task, failure);
      status = OutputStatus::failed;
    }
  }

  switch (status) {
    case OutputStatus::cancelled:
      // After the process has exited, so nothing it writes later can survive.
      OutputCheck::deleteOutput(outputPath);
      dropRunNote(task.id);
      _send(TaskStatusMessage::cancelled(task.id, endMs));
      co_return;
    case OutputStatus::failed:
      // A task refused before its first program wrote nothing at the output path.
      if (noted) OutputCheck::deleteOutput(outputPath);
      dropRunNote(task.id);
      _send(TaskStatusMessage::failed(task.id, endMs, reason));
      co_return;
    case OutputStatus::success:
      break;
    default:
      co_return;  // a task without commands ends without a further message
  }

  // Every command exited 0: the output is finished and stays, unless it lacks the picture the
  // task needs. Its probe runs beside the next task; the success keeps this place among the
  // messages. Noted first: a quit or a crash during the probe leaves the output to the next start.
  run.finished = true;
  run.needsVideo = task.needsVideo;
  run.expectedMs = _progress.totalMs;
  run.timeMs = endMs;
  for (const auto& [id, written] : _progress.writtenMs) run.writtenMs = run.writtenMs.value_or(0) + written;
  noteFinished(task.id, run);
  _currentId.reset();
  const std::uint64_t place = _reservePlace();
  ++_finishing;
  runUnawaited(_finishFfmpegTask(std::move(task), _progress.totalMs, run.writtenMs, endMs, place));
}

QCoro::Task<void> RunTask::_finishFfmpegTask(RunTaskModel task, std::int64_t expectedMs,
                                             std::optional<std::int64_t> writtenMs, std::int64_t endMs,
                                             std::uint64_t place) {
  const Busy busy(this);
  std::optional<MediaInformation> info;
  if (!_stopping) {
    try {
      info = co_await TaskHelper::instance().runProbe(task.outputPath);
    } catch (...) {
      info.reset();  // no information; the task still succeeded
    }
  }
  const TaskStatusMessage message = OutputCheck::ffmpegOutcomeDeletingUnusable(
      task.id, task.outputPath, task.needsVideo, expectedMs, writtenMs, endMs, info);
  if (message.status == OutputStatus::success) {
    if (task.deleteOriginal && OutputCheck::isUsableOutput(task.outputPath, info, writtenMs, expectedMs)) {
      _deleteInputs(task.inputPaths);
    }
  } else {
    dropRunNote(task.id);
  }
  _fillPlace(place, message);
  --_finishing;
  emit finishingDone();
}

void RunTask::_onFfmpegStats(const QString& argId, const Statistics& sample) {
  const auto expected = _progress.expectedMs.find(argId);
  if (expected == _progress.expectedMs.end()) return;  // a late sample of an earlier task
  if (sample.outTime.count() > 0) _progress.writtenMs[argId] = wholeMillisOf(sample.outTime);
  _progress.doneMs[argId] =
      static_cast<std::int64_t>(std::trunc(static_cast<double>(expected->second) * sample.percentage / 100.0));
  std::int64_t done = 0;
  for (const auto& [id, share] : _progress.doneMs) done += share;
  _sendSample(sample.copyWith(overallPercentage(done, _progress.totalMs)));
}

double RunTask::overallPercentage(std::int64_t doneMs, std::int64_t totalMs) {
  if (totalMs == 0) return 0.0;
  const double overall = static_cast<double>(doneMs) / static_cast<double>(totalMs) * 100.0;
  // Written with two decimals and read back, as the outputs page shows it.
  return QString::number(overall, 'f', 2).toDouble();
}

QCoro::Task<void> RunTask::_runMagickTask(RunTaskModel task, QElapsedTimer watch) {
  // Current from the start, as an ffmpeg task is: a cancel must reach its program too.
  _currentId = task.id;
  _send(TaskStatusMessage::running(task.id));
  const QString outputPath = task.outputPath;
  bool cancelled = false;
  OutputJournal::Run run = startedRun(outputPath);
  // Noted with the output: a candidate a crash leaves beside it is removed by the next start.
  for (qsizetype i = 1; i < task.commands.size(); ++i) {
    if (task.commands.at(i).outputPath != outputPath) run.candidatePaths << task.commands.at(i).outputPath;
  }
  const QList<TaskFailureReason::InputStamp> inputsBefore = TaskFailureReason::stampInputs(task.inputPaths);
  try {
    if (task.commands.isEmpty()) throw noCommand(task.id);
    if (_cancelled(task.id) || _stopping) {
      cancelled = true;  // cancelled before its program was started: it never starts
    } else if (const QString unnoted = noteStart(task, run); !unnoted.isEmpty()) {
      // Nothing was started, so nothing was written: the output path is left as it is.
      dropRunNote(task.id);
      _send(TaskStatusMessage::failed(task.id, watch.elapsed(), unnoted));
      co_return;
    } else {
      const qsizetype count = task.commands.size();
      for (qsizetype i = 0; i < count; ++i) {
        const RunTaskArgs command = task.commands.at(i);
        if (i > 0 && _cancelled(task.id)) {
          cancelled = true;
          break;
        }
        // A quit between two runs keeps the output the first made: it is whole.
        if (i > 0 && _stopping) break;
        // Each run fills its share of the bar.
        TaskHelperBase::StatsCallback onStats = [this, i, count](const Statistics& sample) {
          _offerMagickSample(sample.copyWith((100.0 * double(i) + sample.percentage) / double(count)));
        };
        TaskHelperSessionPtr session = co_await TaskHelper::instance().runMagick(command.args, std::move(onStats));
        _currentProcess = session.get();
        if (_cancelled(task.id)) session->terminate();  // the cancel came while the program was starting
        const int exitCode = co_await session->waitForExit();
        _currentProcess = nullptr;
        _flushHeldMagickSample();
        // A quit that came as the program ended its work keeps the picture: it is whole.
        cancelled = _cancelled(task.id) && !(_stopping && exitCode == 0);
        if (cancelled) break;
        if (exitCode != 0 && i > 0) {
          // A candidate that could not be made leaves the output the first run wrote.
          QFile::remove(command.outputPath);
          continue;
        }
        if (exitCode != 0) {
          // Told before the output goes: what is left of it shows whether its disk ran out of room.
          const QString program = QFileInfo(TaskHelper::instance().getMagick()).fileName();
          const QString reason = TaskFailureReason::ofToolRun(task.inputPaths, session->stderr(), program, exitCode,
                                                              inputsBefore, {session->exitSignal(), outputPath});
          // ImageMagick may still write a picture it could not make as asked (an unresized copy
          // when the size is past its limits): nothing of a failed run may pass for its output.
          OutputCheck::deleteOutput(outputPath);
          dropRunNote(task.id);
          reportFailedMagick(command, *session);
          _send(TaskStatusMessage::failed(task.id, watch.elapsed(), reason));
          co_return;
        }
      }
      if (!cancelled) _keepSmallestCandidate(task);
    }
  } catch (...) {
    _currentProcess = nullptr;
    _flushHeldMagickSample();
    _dropCandidates(task);
    if (!_cancelled(task.id)) {
      OutputCheck::deleteOutput(outputPath);
      dropRunNote(task.id);
      _send(TaskStatusMessage::failed(task.id, watch.elapsed(), failureReasonOf(task, std::current_exception())));
      co_return;
    }
    cancelled = true;
  }
  if (cancelled) {
    // The program has ended, or been killed after the grace: nothing can write the picture now.
    _dropCandidates(task);
    OutputCheck::deleteOutput(outputPath);
    dropRunNote(task.id);
    _send(TaskStatusMessage::cancelled(task.id, watch.elapsed()));
    co_return;
  }
  // The picture is written: measuring it and deleting its originals run beside the next task,
  // as an ffmpeg task's probe does; its final message keeps this place among the messages.
  run.finished = true;
  run.isImage = true;
  run.timeMs = watch.elapsed();
  noteFinished(task.id, run);
  _currentId.reset();
  const std::uint64_t place = _reservePlace();
  ++_finishing;
  runUnawaited(_finishMagickTask(std::move(task), watch, place));
}

QCoro::Task<void> RunTask::_finishMagickTask(RunTaskModel task, QElapsedTimer watch, std::uint64_t place) {
  const Busy busy(this);
  // From the next turn of the event loop: the next task's program is started first.
  QCoro::Task<void> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
  co_await std::move(turn);
  const QString outputPath = task.outputPath;
  if (task.keepSmallerInput) _keepSmallerInput(task);
  // The common one-picture formats are measured from their header here: an identify run beside
  // the next conversion costs about half of it again where no core is free. ImageMagick
  // measures the rest (ffprobe cannot read every format it writes, HEIC).
  std::optional<QSize> info = ImageSizeReader::readHeader(outputPath);
  if (!info && !_stopping) {
    try {
      QCoro::Task<std::optional<QSize>> reading = ImageSizeReader::read(outputPath);
      info = co_await std::move(reading);
    } catch (...) {
      info.reset();  // width and height 0
    }
  }
  const QFileInfo file(outputPath);
  if (!file.isFile()) {
    dropRunNote(task.id);
    _fillPlace(place,
               TaskStatusMessage::failed(task.id, watch.elapsed(),
                                         failureReasonOf(task, std::make_exception_ptr(missingOutput(outputPath)))));
  } else {
    const TaskStatusMessage message =
        OutputCheck::magickOutcomeDeletingEmpty(task.id, watch.elapsed(), outputPath, info);
    if (message.status == OutputStatus::success) {
      if (task.deleteOriginal) _deleteInputs(task.inputPaths);
    } else {
      dropRunNote(task.id);
    }
    _fillPlace(place, message);
  }
  --_finishing;
  emit finishingDone();
}

void RunTask::_dropCandidates(const RunTaskModel& task) {
  for (qsizetype i = 1; i < task.commands.size(); ++i) {
    if (task.commands.at(i).outputPath != task.outputPath) QFile::remove(task.commands.at(i).outputPath);
  }
}

void RunTask::_keepSmallestCandidate(const RunTaskModel& task) {
  for (qsizetype i = 1; i < task.commands.size(); ++i) {
    const QString candidate = task.commands.at(i).outputPath;
    if (candidate == task.outputPath) continue;
    const QFileInfo made(candidate);
    const QFileInfo output(task.outputPath);
    // rename(2) replaces the larger picture in one step.
    if (made.isFile() && made.size() > 0 && output.isFile() && made.size() < output.size() &&
        std::rename(QFile::encodeName(candidate).constData(), QFile::encodeName(task.outputPath).constData()) == 0) {
      continue;
    }
    QFile::remove(candidate);
  }
}

void RunTask::_keepSmallerInput(const RunTaskModel& task) {
  if (task.inputPaths.size() != 1) return;
  const QFileInfo input(task.inputPaths.first());
  const QFileInfo output(task.outputPath);
  if (!input.isFile() || !output.isFile() || output.size() < input.size()) return;
  const QString copy = task.outputPath + QStringLiteral(".original");
  QFile::remove(copy);
  if (!QFile::copy(input.filePath(), copy)) {
    QFile::remove(copy);
    return;
  }
  // rename(2) replaces the compressed picture in one step.
  if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(task.outputPath).constData()) != 0) {
    QFile::remove(copy);
  }
}

QCoro::Task<void> RunTask::cancelProcess(std::optional<QString> id) {
  if (!_currentId) co_return;
  if (id && *id != *_currentId) co_return;  // that task is no longer the running one
  QCoro::Task<void> cancelling = _cancelRunning(*_currentId);
  co_await std::move(cancelling);
}

QCoro::Task<void> RunTask::_cancelRunning(QString id) {
  if (_cancelled(id)) co_return;  // already being cancelled: its messages come once
  _cancelledId = id;
  if (_currentProcess) _currentProcess->terminate();
  // The row shows the cancel at once: a program may take long to end (killed after the grace,
  // then freed by the kernel). The loop still deletes the partial output once the program is
  // gone, sends its own cancelled message and only then takes the next task.
  _send(TaskStatusMessage::cancelled(id, std::nullopt));
}

QCoro::Task<void> RunTask::cancelTaskFromQueue(QString id) {
  // The task may have been taken just as the user cancelled its queued row: it must not run on.
  if (_currentId == id) {
    QCoro::Task<void> cancelling = _cancelRunning(id);
    co_await std::move(cancelling);
    co_return;
  }
  _removeFromQueue(id);
}

QStringList RunTask::thumbnailArguments(const QString& input, const QString& output,
                                        std::optional<std::chrono::microseconds> time, int quality,
                                        std::optional<int> width) {
  const std::int64_t seconds = time ? std::chrono::duration_cast<std::chrono::seconds>(*time).count() : 2;
  // Whole seconds divided by 1000: one second seeks to 0.001, as the thumbnails always have.
  const QString seek = realText(static_cast<double>(seconds) / 1000.0);
  // The picture fits in a square of the asked width, each side even (as yuv420p wants) and at
  // least 2: a 4 by 4096 video gets 2 by 200, not 200 by 204800. It is scaled before the pick:
  // the thumbnail filter holds 100 frames, small ones this way. The shape is the shown one (a DVD's
  // 720 by 480 at 32:27 shows 16:9), in square pixels, since a picture viewer ignores the ratio.
  const QString side = QString::number(std::max(2, width.value_or(80)));
  const QString fit =
      QStringLiteral("scale=w='max(2,2*trunc(min(%1,%1*dar)/2))':h='max(2,2*trunc(min(%1,%1/dar)/2))',setsar=1")
          .arg(side);
  const int qValue = quality >= 1 && quality <= 99 ? static_cast<int>(std::ceil((100 - quality) * 31 / 100.0)) : 1;
  // One decoding thread: each thread of a frame-threaded decoder holds frames of its own, about
  // 200 MB more for a 4K picture, and several thumbnails run at once anyway.
  return {QStringLiteral("-ss"),
          seek,
          QStringLiteral("-threads"),
          QStringLiteral("1"),
          QStringLiteral("-i"),
          TaskHelper::absolutePath(input),
          QStringLiteral("-frames:v"),
          QStringLiteral("1"),
          QStringLiteral("-vf"),
          fit + QStringLiteral(",thumbnail"),
          QStringLiteral("-q:v"),
          QString::number(qValue),
          TaskHelper::absolutePath(output)};
}

QCoro::Task<void> RunTask::generateThumbnail(QString input, QString output,
                                             std::optional<std::chrono::microseconds> time, int quality,
                                             std::optional<int> width) {
  const Busy busy(this);
  QStringList args = thumbnailArguments(input, output, time, quality, width);
  co_await TaskHelper::instance().runRawCommand(std::move(args));
}

QCoro::Task<bool> RunTask::generateAlbumCover(QString input, QString output) {
  const Busy busy(this);
  try {
    const ProcessResult result = co_await TaskHelper::instance().getAlbumCover(input, output);
    co_return result.exitCode == 0;
  } catch (...) {
    co_return false;
  }
}

QCoro::Task<std::optional<MediaInformation>> RunTask::getMediaInformation(QString path) {
  const Busy busy(this);
  co_return co_await TaskHelper::instance().runProbe(path);
}

void RunTask::shutdown() {
  _stopping = true;
  _queue.clear();
  if (_currentId) _cancelledId = _currentId;
  // The waiting work sees its processes end and finishes.
  TaskHelperSession::endAllOfThisThread(kShutdownWait, [this] { return _busy > 0; });
}

QStringList RunTask::queuedIds() const {
  QStringList ids;
  for (const RunTaskModel& model : _queue) ids << model.id;
  return ids;
}

void RunTask::_deleteInputs(const QStringList& inputs) {
  for (const QString& input : inputs) {
    if (!QFile::remove(input)) break;
  }
}

void RunTask::_send(const TaskStatusMessage& message) {
  if (!_outbox.empty()) {
    _outbox.push_back(Outgoing{0, true, message, std::nullopt});
    return;
  }
  if (_statusPort.isSet()) _statusPort.send(message);
}

void RunTask::_sendSample(const Statistics& sample) {
  // Held too: the UI side gives a sample to the task it last saw running.
  if (!_outbox.empty()) {
    _outbox.push_back(Outgoing{0, true, std::nullopt, sample});
    return;
  }
  if (_statsPort.isSet()) _statsPort.send(sample);
}

void RunTask::_offerMagickSample(const Statistics& sample) {
  const qint64 sinceLast = _magickSampleSent.isValid() ? _magickSampleSent.elapsed() : kMagickSampleGap.count();
  if (sinceLast >= kMagickSampleGap.count()) {
    _heldMagickSample.reset();
    if (_magickSampleTimer) _magickSampleTimer->stop();
    _magickSampleSent.start();
    _sendSample(sample);
    return;
  }
  // The newest one goes once the gap has passed, or as the run ends: a step that reports nothing
  // for long still shows where it stands, and a run's last line always arrives.
  _heldMagickSample = sample;
  if (!_magickSampleTimer) {
    _magickSampleTimer = new QTimer(this);
    _magickSampleTimer->setSingleShot(true);
    connect(_magickSampleTimer, &QTimer::timeout, this, &RunTask::_sendHeldMagickSample);
  }
  if (!_magickSampleTimer->isActive()) _magickSampleTimer->start(static_cast<int>(kMagickSampleGap.count() - sinceLast));
}

void RunTask::_sendHeldMagickSample() {
  if (!_heldMagickSample) return;
  const Statistics sample = *std::exchange(_heldMagickSample, std::nullopt);
  _magickSampleSent.start();
  _sendSample(sample);
}

void RunTask::_flushHeldMagickSample() {
  if (_magickSampleTimer) _magickSampleTimer->stop();
  _sendHeldMagickSample();
  _magickSampleSent.invalidate();
}

std::uint64_t RunTask::_reservePlace() {
  const std::uint64_t place = _nextPlace++;
  _outbox.push_back(Outgoing{place, false, std::nullopt, std::nullopt});
  return place;
}

void RunTask::_fillPlace(std::uint64_t place, const TaskStatusMessage& message) {
  for (Outgoing& outgoing : _outbox) {
    if (outgoing.place == place) {
      outgoing.status = message;
      outgoing.ready = true;
      break;
    }
  }
  _flushOutbox();
}

void RunTask::_flushOutbox() {
  while (!_outbox.empty() && _outbox.front().ready) {
    const Outgoing outgoing = std::move(_outbox.front());
    _outbox.pop_front();
    if (outgoing.status && _statusPort.isSet()) _statusPort.send(*outgoing.status);
    if (outgoing.sample && _statsPort.isSet()) _statsPort.send(*outgoing.sample);
  }
}

void RunTask::_removeFromQueue(const QString& id) {
  std::erase_if(_queue, [&](const RunTaskModel& model) { return model.id == id; });
}
