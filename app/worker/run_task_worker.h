#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include "utils/json_read.h"
#include "utils/task_helper/media_information.h"
#include "worker/run_task_command.h"
#include "worker/run_task_model.h"
#include "worker/worker_ports.h"

class QThread;
class RunTask;

// The UI side's only way to the task worker. Each operation sends one numbered command as a
// typed request and completes with the worker's answer; a failure in the worker completes it
// with that error. The first request starts the worker: its own thread running a new RunTask.
// Requests reach the worker in the order they are sent; the worker does not wait for one to
// finish before taking the next. Use from the thread that made the proxy.
class RunTaskWorker : public QObject {
  Q_OBJECT

 public:
  explicit RunTaskWorker(QObject* parent = nullptr);
  // Ends the worker: its queue is dropped, its processes killed, its thread stopped.
  ~RunTaskWorker() override;

  QCoro::Task<void> addTasks(QList<RunTaskModel> models);  // 1
  QCoro::Task<void> cancelProcess(std::optional<QString> id = std::nullopt);  // 2
  QCoro::Task<void> cancelTaskFromQueue(QString id);  // 3
  // Always width 200, quality 40 and a time of one second.
  QCoro::Task<void> generateThumbnail(QString input, QString output);  // 4
  QCoro::Task<bool> generateAlbumCover(QString input, QString output);  // 5
  QCoro::Task<std::optional<MediaInformation>> getMediaInformation(QString path);  // 6
  QCoro::Task<void> init(QString tempDir, QString supportDir, QString ffmpegPath, QString magickPath,
                         ProgressSendPort progressPort, StatusSendPort statusPort, Json deviceFacts,
                         Json applicationFacts, bool sendErrorReport);  // 7
  QCoro::Task<bool> isRunning();  // 8
  QCoro::Task<void> runAsync();  // 9

  // The request generateThumbnail sends.
  static run_task_request::GenerateThumbnail thumbnailRequest(const QString& input, const QString& output);

  bool isStarted() const { return _thread != nullptr; }

 private:
  template <class Request>
  QCoro::Task<typename Request::Result> _send(Request request);
  void _start();

  QThread* _thread = nullptr;
  RunTask* _runTask = nullptr;
};
