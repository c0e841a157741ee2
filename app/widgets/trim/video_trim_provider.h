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
  // Why the player could not open the file; the page shows it with its Close.
  const std::optional<QString>& failure() const { return _failure; }

  bool isPlaying() const override;
  void play();
  void stop();
  void togglePlay();
  QCoro::Task<void> toNextFrame();
  QCoro::Task<void> toPrevFrame();

  // Space, the arrows and M; answers whether the key was taken.
  bool handleKey(int key, bool autoRepeat);

  // Stops the clock and releases the player; nothing is notified afterwards.
  void dispose();

 protected:
  void seekPlayer(Duration time) override;

 private:
  QCoro::Task<void> loadVideo(QString path);
  QCoro::Task<void> startPlaying();
  QCoro::Task<void> step(bool forward);
  void tick();

  std::unique_ptr<VideoPlayer> _player;
  std::unique_ptr<PlayTicker> _ticker;
  bool _isLoading = true;
  bool _starting = false;
  std::optional<QString> _failure;
};
