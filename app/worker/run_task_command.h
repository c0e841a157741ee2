#pragma once

#include <chrono>
#include <optional>

#include <QList>
#include <QString>

#include "utils/json_read.h"
#include "worker/run_task_model.h"
#include "worker/worker_ports.h"

// The numbered commands of the task worker, numbered by the alphabetical order of their names.
enum class RunTaskCommand {
  addTasks = 1,
  cancelProcess = 2,
  cancelTaskFromQueue = 3,
  generateThumbnail = 4,
  generateAlbumCover = 5,
  getMediaInformation = 6,
  init = 7,
  isRunning = 8,
  runAsync = 9,
};

// One typed request per command: arguments are named, never taken by position, so no two of
// the same type can trade places on the way to the worker.
namespace run_task_request {

struct AddTasks {
  static constexpr RunTaskCommand command = RunTaskCommand::addTasks;
  using Result = void;
  QList<RunTaskModel> models;
};

struct CancelProcess {
  static constexpr RunTaskCommand command = RunTaskCommand::cancelProcess;
  using Result = void;
  // When given, only that task is cancelled, and only while it is the running one.
  std::optional<QString> id;
};

struct CancelTaskFromQueue {
  static constexpr RunTaskCommand command = RunTaskCommand::cancelTaskFromQueue;
  using Result = void;
  QString id;
};

struct GenerateThumbnail {
  static constexpr RunTaskCommand command = RunTaskCommand::generateThumbnail;
  using Result = void;
  QString input;
  QString output;
  std::optional<int> width;
  int quality = 0;
  std::optional<std::chrono::microseconds> time;
};

struct GenerateAlbumCover {
  static constexpr RunTaskCommand command = RunTaskCommand::generateAlbumCover;
  using Result = bool;
  QString input;
  QString output;
};

struct GetMediaInformation {
  static constexpr RunTaskCommand command = RunTaskCommand::getMediaInformation;
  // The information as its JSON map (toJson), or null; the proxy reads it back.
  using Result = Json;
  QString path;
};

struct Init {
  static constexpr RunTaskCommand command = RunTaskCommand::init;
  using Result = void;
  QString tempDir;
  QString supportDir;
  QString ffmpegPath;
  QString magickPath;
  ProgressSendPort progressPort;
  StatusSendPort statusPort;
  Json deviceFacts = Json::object();
  Json applicationFacts = Json::object();
  bool sendErrorReport = true;
};

struct IsRunning {
  static constexpr RunTaskCommand command = RunTaskCommand::isRunning;
  using Result = bool;
};

struct RunAsync {
  static constexpr RunTaskCommand command = RunTaskCommand::runAsync;
  using Result = void;
};

}  // namespace run_task_request
