/*
 * Builds real trim editor pages over fake players, so tests can drive them without media files or
 * real time. The caller picks the probed length and the length the player reports separately,
 * which lets the two disagree. A page is created first, becomes usable once ready() turns true,
 * and is then driven through its provider. Playback time in the video editor moves only when a
 * test calls tick() on the fake clock.
 */
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/waveform_data.h"
#include "screens/trim/audio_trim_editor.h"
#include "screens/trim/video_trim_editor.h"
#include "support/fake_players.h"
#include "widgets/trim/audio_trim_provider.h"
#include "widgets/trim/play_ticker.h"
#include "widgets/trim/video_trim_provider.h"

namespace trim_test {

// A clock the test ticks by hand.
class FakeTicker : public PlayTicker {
 public:
  void start(std::chrono::milliseconds interval, std::function<void()> tick) override {
    this->interval = interval;
    _tick = std::move(tick);
  }
  // The stored callback doubles as the active flag, so clearing it both stops later ticks and
  // makes isActive() false.
  void cancel() override { _tick = nullptr; }
  bool isActive() const override { return static_cast<bool>(_tick); }
  void tick() {
    // The callback may call cancel(), which clears _tick. Running a copy keeps the function alive
    // until it returns.
    const auto copy = _tick;
    if (copy) copy();
  }

  std::chrono::milliseconds interval{0};

 private:
  std::function<void()> _tick;
};

// The window's size is not changed in tests.
inline QCoro::Task<void> keepSize() { co_return; }

inline AudioTrimProvider::WaveformLoader silentWaveform() {
  return [](QString, std::chrono::microseconds,
            std::shared_ptr<RunStop>) -> QCoro::Task<std::vector<WaveformData>> {
    // The lambda captures nothing, so the coroutine holds no reference to a closure that could be
    // gone when it resumes.
    co_return std::vector<WaveformData>{{0, 0.5}, {90, 0.5}};
  };
}

// A real editor page of either kind over stand-in players: the probe says `probed`, the player
// `played`; it opens on `start` to `end` (the whole file when none).
inline TrimEditorPage* makeEditor(bool video, std::chrono::microseconds probed, std::chrono::microseconds played,
                                  TrimEditorPage::OnTrimmed onTrimmed,
                                  TrimEditorPage::RestoreSize restoreSize = &keepSize,
                                  std::chrono::microseconds start = std::chrono::microseconds(0),
                                  std::optional<std::chrono::microseconds> end = std::nullopt) {
  if (video) {
    auto player = std::make_unique<test_support::FakeVideoPlayer>();
    player->openDuration = played;
    // Without an explicit end the range ends at the probed length, not the played one, so a player
    // reporting less leaves the end past the file.
    auto* provider = new VideoTrimProvider("/clip.mp4", probed, end.value_or(probed), start, std::move(player),
                                           std::make_unique<FakeTicker>());
    return new VideoTrimEditor("Trim video", std::move(onTrimmed), provider, std::move(restoreSize));
  }
  auto player = std::make_unique<test_support::FakeAudioPlayer>();
  player->openDuration = played;
  auto* provider = new AudioTrimProvider("/song.mp3", std::nullopt, probed, end.value_or(probed), start,
                                         std::move(player), silentWaveform());
  return new AudioTrimEditor(std::move(onTrimmed), provider, std::move(restoreSize));
}

// The same, with Done's report landing in `report` and `reported` set.
inline TrimEditorPage* makeEditor(bool video, std::chrono::microseconds probed, std::chrono::microseconds played,
                                  std::optional<TrimRange::Range>* report, bool* reported,
                                  TrimEditorPage::RestoreSize restoreSize = &keepSize) {
  // The callback writes through both pointers, so they must stay valid until the page has made its
  // report. The separate flag is needed because a report may itself be nullopt.
  return makeEditor(
      video, probed, played,
      [report, reported](std::optional<TrimRange::Range> range) {
        *report = range;
        *reported = true;
      },
      std::move(restoreSize));
}

// A page that is not an audio editor is taken to be a video one without a further check, so pass
// only pages of these two kinds.
inline bool ready(TrimEditorPage* page) {
  if (auto* audio = qobject_cast<AudioTrimEditor*>(page)) return audio->provider()->isReady();
  return !static_cast<VideoTrimEditor*>(page)->provider()->isLoading();
}

inline TrimProviderBase* providerOf(TrimEditorPage* page) {
  if (auto* audio = qobject_cast<AudioTrimEditor*>(page)) return audio->provider();
  return static_cast<VideoTrimEditor*>(page)->provider();
}

}  // namespace trim_test
