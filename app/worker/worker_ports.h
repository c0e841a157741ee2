#pragma once

#include <memory>

#include <QObject>

#include "utils/task_helper/statistics.h"
#include "worker/task_status_message.h"

class StatusSendPort;
class ProgressSendPort;

// The two one-way channels of the task worker. The UI side makes the receive end and hands the
// send end to the worker; a message sent from the worker thread reaches the receive end's
// listeners as a queued, copied value, in sending order. There is no order between the two.
//
// Listeners connect to `received` with a context object that lives on the listening thread, so
// delivery is queued there. Both ends share the receive object, so neither side can free it under
// the other: it goes (deleteLater, on its own thread) when the last end is dropped.
class StatusReceivePort : public QObject, public std::enable_shared_from_this<StatusReceivePort> {
  Q_OBJECT

 public:
  static std::shared_ptr<StatusReceivePort> create();
  StatusSendPort sendPort();

 signals:
  void received(const TaskStatusMessage& message);

 private:
  StatusReceivePort() = default;
};

class ProgressReceivePort : public QObject, public std::enable_shared_from_this<ProgressReceivePort> {
  Q_OBJECT

 public:
  static std::shared_ptr<ProgressReceivePort> create();
  ProgressSendPort sendPort();

 signals:
  void received(const Statistics& sample);

 private:
  ProgressReceivePort() = default;
};

// A send end; a default-made one is unset and sends nothing.
class StatusSendPort {
 public:
  StatusSendPort() = default;
  bool isSet() const { return _port != nullptr; }
  void send(const TaskStatusMessage& message) const;

 private:
  friend class StatusReceivePort;
  explicit StatusSendPort(std::shared_ptr<StatusReceivePort> port) : _port(std::move(port)) {}
  std::shared_ptr<StatusReceivePort> _port;
};

class ProgressSendPort {
 public:
  ProgressSendPort() = default;
  bool isSet() const { return _port != nullptr; }
  void send(const Statistics& sample) const;

 private:
  friend class ProgressReceivePort;
  explicit ProgressSendPort(std::shared_ptr<ProgressReceivePort> port) : _port(std::move(port)) {}
  std::shared_ptr<ProgressReceivePort> _port;
};
