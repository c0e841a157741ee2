/*
 * Runs one stored action when a QTimer fires; a new start replaces both the delay and the action.
 */
#include "screens/viewers/one_shot_timer.h"

QtOneShotTimer::QtOneShotTimer() {
  _timer.setSingleShot(true);
  QObject::connect(&_timer, &QTimer::timeout, [this] {
    // The action may start the timer again.
    std::function<void()> action = std::move(_action);
    // Moving from a std::function leaves its content unspecified, so it is emptied before the
    // call.
    _action = nullptr;
    if (action) action();
  });
}

void QtOneShotTimer::start(std::chrono::milliseconds delay, std::function<void()> action) {
  _action = std::move(action);
  _timer.start(delay);
}

void QtOneShotTimer::cancel() {
  _timer.stop();
  _action = nullptr;
}
