/*
 * Builds the tasks and the worker that tests run, and records what comes back. A test makes a
 * ChannelLog first, since startedRunTask takes the send ends of its two ports, then gives the
 * worker models from ffmpegTask or magickTask. Status messages and progress samples are appended
 * as they are received, so the log's queries filter one list in arrival order.
 */
#include "worker_test_support.h"

#include <QDeadlineTimer>
#include <QTest>
#include <qcoro/qcorotask.h>

#include "utils/error_catcher/error_catcher.h"

namespace worker_test {

QCoro::Task<bool> ReportCollector::handle(Report report) {
  reports.push_back(std::move(report));
  co_return true;
}

int ReportCollector::count(const QString& type) const {
  int n = 0;
  for (const Report& r : reports) n += r.type == type ? 1 : 0;
  return n;
}

std::shared_ptr<ReportCollector> collectReports() {
  ErrorCatcher::resetForTesting();
  auto collector = std::make_shared<ReportCollector>();
  ErrorCatcher::instance().addHandler(collector);
  return collector;
}

ChannelLog::ChannelLog() {
  // With this log as the context object, Qt drops the connection when the log is destroyed, so the
  // lambda can't append to a dead list.
  connect(statusPort.get(), &StatusReceivePort::received, this,
          [this](const TaskStatusMessage& m) { messages << m; });
  connect(progressPort.get(), &ProgressReceivePort::received, this,
          [this](const Statistics& s) { samples << s; });
}

std::unique_ptr<RunTask> startedRunTask(const QString& folder, const QString& supportDir, const QString& ffmpeg,
                                        const QString& magick, ChannelLog& log, bool sendErrorReport) {
  auto runTask = std::make_unique<RunTask>();
  // Runs an event loop until init has finished, so the caller gets a worker that is already set
  // up.
  QCoro::waitFor(runTask->init(folder, supportDir, ffmpeg, magick, log.progressPort->sendPort(),
                               log.statusPort->sendPort(), Json::object(), Json::object(), sendErrorReport));
  return runTask;
}

QList<TaskStatusMessage> ChannelLog::messagesOf(const QString& id) const {
  QList<TaskStatusMessage> out;
  for (const auto& m : messages) {
    if (m.id == id) out << m;
  }
  return out;
}

QList<TaskStatusMessage> ChannelLog::terminalOf(const QString& id) const {
  QList<TaskStatusMessage> out;
  for (const auto& m : messagesOf(id)) {
    // Any status but running counts as terminal, so a task that ended twice gives two entries
    // here.
    if (m.status != OutputStatus::running) out << m;
  }
  return out;
}

QStringList ChannelLog::runningOrder() const {
  QStringList ids;
  for (const auto& m : messages) {
    if (m.status == OutputStatus::running) ids << m.id;
  }
  return ids;
}

RunTaskModel ffmpegTask(const QString& id, const QList<QStringList>& commandArgs, const QString& outputPath,
                        QList<std::chrono::milliseconds> durations, QStringList inputs, bool deleteOriginal) {
  QList<RunTaskArgs> commands;
  for (qsizetype i = 0; i < commandArgs.size(); ++i) {
    // Commands beyond the end of the durations list get one second: three commands with {500 ms}
    // get 500, 1000 and 1000. Surplus durations are ignored.
    const auto duration = i < durations.size() ? durations[i] : std::chrono::milliseconds(1000);
    commands << RunTaskArgs(commandArgs[i], duration, outputPath);
  }
  return RunTaskModel(id, commands, outputPath, inputs, false, deleteOriginal);
}

RunTaskModel magickTask(const QString& id, const QStringList& args, const QString& outputPath, QStringList inputs,
                        bool deleteOriginal) {
  return RunTaskModel(id, {RunTaskArgs(args, std::chrono::milliseconds(0), outputPath)}, outputPath, inputs, true,
                      deleteOriginal);
}

QStringList patternArgs(const QString& output, double seconds, bool realtime) {
  QStringList args;
  // ffmpeg applies this option to the input that follows, so it has to come before -i.
  if (realtime) args << QStringLiteral("-re");
  // At 25 frames a second, 2 seconds give 50 frames.
  args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
       << QStringLiteral("testsrc=size=160x120:rate=25:duration=%1").arg(seconds) << QStringLiteral("-c:v")
       << QStringLiteral("libx264") << QStringLiteral("-preset") << QStringLiteral("ultrafast")
       << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << output;
  return args;
}

}  // namespace worker_test
