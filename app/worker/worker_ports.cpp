#include "worker/worker_ports.h"

namespace {

// QObjects are freed on their own thread; the last end may be dropped on the other one.
template <class T>
std::shared_ptr<T> makeShared(T* object) {
  return std::shared_ptr<T>(object, [](T* o) { o->deleteLater(); });
}

}  // namespace

std::shared_ptr<StatusReceivePort> StatusReceivePort::create() {
  qRegisterMetaType<TaskStatusMessage>();
  return makeShared(new StatusReceivePort());
}

StatusSendPort StatusReceivePort::sendPort() { return StatusSendPort(shared_from_this()); }

std::shared_ptr<ProgressReceivePort> ProgressReceivePort::create() {
  qRegisterMetaType<Statistics>();
  return makeShared(new ProgressReceivePort());
}

ProgressSendPort ProgressReceivePort::sendPort() { return ProgressSendPort(shared_from_this()); }

void StatusSendPort::send(const TaskStatusMessage& message) const {
  // Emitting from another thread is safe; listeners on the UI thread get a queued copy.
  if (_port) emit _port->received(message);
}

void ProgressSendPort::send(const Statistics& sample) const {
  if (_port) emit _port->received(sample);
}
