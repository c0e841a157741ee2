#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "widgets/trim/trim_provider_base.h"

class PlayTicker;
class VideoPlayer;

// The video trim editor's state and rules: the player of the input, its loading, the preview
// of the range followed by a 16 ms clock, frame steps and the keys. The page shows it and
// forwards the user's input; tests drive it with a fake player and a fake clock.
class VideoTrimProvider : public TrimProviderBase {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kTick{16};

  // Starts loadVideo(path) without waiting for it.
  VideoTrimProvider(QString path, Duration fileDuration, Duration end, Duration start,
                    std::unique_ptr<VideoPlayer> player, std::unique_ptr<PlayTicker> ticker,
                    QObject* parent = nullptr);
  ~VideoTrimProvider() override;

  // Null once disposed.
  VideoPlayer* controller() const { return _player.get(); }
  bool isLoading() const { return _isLoading; }

  bool isPlaying() const override;
  void play() override;
  void stop() override;
  QCoro::Task<void> toNextFrame();
  QCoro::Task<void> toPrevFrame();

  // Stops the clock and releases the player; nothing is notified afterwards.
  void dispose();

 protected:
  void seekPlayer(Duration time) override;
  void stepBackward() override;
  void stepForward() override;

 private:
  QCoro::Task<void> loadVideo(QString path);
  QCoro::Task<void> startPlaying();
  QCoro::Task<void> step(bool forward);
  void tick();

  std::unique_ptr<VideoPlayer> _player;
  std::unique_ptr<PlayTicker> _ticker;
  bool _isLoading = true;
  bool _starting = false;
};
