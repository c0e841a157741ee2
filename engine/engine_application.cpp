#include "engine/engine_application.h"

#include <atomic>

namespace {

// Events are delivered on every thread that runs an event loop, so the hook is read atomically.
std::atomic<EngineApplication::NotifyHook> installedHook{nullptr};

}  // namespace

EngineApplication::EngineApplication(int& argc, char** argv) : QApplication(argc, argv) {}

EngineApplication::~EngineApplication() = default;

bool EngineApplication::notify(QObject* receiver, QEvent* event) {
  const NotifyHook hook = installedHook.load(std::memory_order_acquire);
  if (!hook) return QApplication::notify(receiver, event);
  return hook(receiver, event, [&] { return QApplication::notify(receiver, event); });
}

void EngineApplication::setNotifyHook(NotifyHook hook) { installedHook.store(hook, std::memory_order_release); }

EngineApplication::NotifyHook EngineApplication::notifyHook() { return installedHook.load(std::memory_order_acquire); }
