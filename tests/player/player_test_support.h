#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "screens/viewers/one_shot_timer.h"
#include "screens/viewers/viewer_window.h"
#include "widgets/timeline/timeline_model.h"

namespace player_test {

// A clock the test moves by hand; its timers fire when it passes their time.
class FakeClock {
 public:
  std::chrono::milliseconds now{0};
  void advance(std::chrono::milliseconds by);

  struct Pending {
    std::chrono::milliseconds due{0};
    std::function<void()> action;
    bool active = false;
  };
  std::vector<std::shared_ptr<Pending>> timers;
};

class FakeTimer : public OneShotTimer {
 public:
  explicit FakeTimer(FakeClock& clock);
  void start(std::chrono::milliseconds delay, std::function<void()> action) override;
  void cancel() override;
  bool isActive() const override { return _pending->active; }

 private:
  FakeClock& _clock;
  std::shared_ptr<FakeClock::Pending> _pending;
};

// A window that answers at once and keeps what was asked.
class FakeWindow : public ViewerWindow {
 public:
  bool fullScreen = false;
  int normalSizeCalls = 0;
  QCoro::Task<bool> isFullScreen() override;
  QCoro::Task<void> setFullScreen(bool on) override;
  QCoro::Task<void> toNormalSize() override;
};

// Generated media in a folder that lives for the test process.
QString mediaDir();
// 3 s, 320x240 at 10 frames per second, with a tone.
QString tenFpsClip();
// 3 s at 25 fps with two audio streams (eng, fra) and one mov_text subtitle (eng).
QString tracksClip();
// 3 s video with a tone and no language tags.
QString plainClip();
// A 3 min 20 s tone (mp3).
QString longTone();

// The timeline of a video trim editor over a 15 min clip (its smallest zoom follows the length).
TimelineConfig videoTrimConfig();

// Open file descriptors and threads of this process now.
int openFdCount();
// What each open file descriptor points at, for a message.
QStringList openFdTargets();
int threadCount();

}  // namespace player_test
