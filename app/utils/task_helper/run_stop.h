#pragma once

#include <functional>

// Lets the owner of a raw run end it early: stop() ends the running process, or keeps one that
// has not started yet from running at all. Used on the thread that started the run.
class RunStop {
 public:
  void stop() {
    _stopped = true;
    if (_onStop) _onStop();
  }
  bool isStopped() const { return _stopped; }

  // Set by the runner while its process runs.
  void setOnStop(std::function<void()> onStop) { _onStop = std::move(onStop); }

 private:
  bool _stopped = false;
  std::function<void()> _onStop;
};
