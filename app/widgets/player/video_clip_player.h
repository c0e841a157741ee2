#pragma once

#include <memory>

#include "providers/clip_player.h"

class VideoPlayer;

// The video editor's player of one source file over the player layer's video player.
class VideoClipPlayer : public ClipPlayer {
 public:
  explicit VideoClipPlayer(std::unique_ptr<VideoPlayer> player);
  ~VideoClipPlayer() override;

  VideoPlayer& player() const { return *_player; }

  QCoro::Task<void> open(QString path) override;
  void play() override;
  void pause() override;
  bool isPlaying() const override;
  Duration position() const override;
  QCoro::Task<void> seekTo(Duration position) override;
  void setSpeed(double speed) override;
  double speed() const override;
  void setPlayEnd(std::optional<Duration> end) override;
  void setAudioTrack(int index) override;
  QCoro::Task<std::optional<Duration>> stepForward() override;
  QCoro::Task<std::optional<Duration>> stepBackward() override;
  QSizeF videoSize() const override;
  QWidget* createView(QWidget* parent) override;

  // Fills ClipPlayerFactory with players from the player layer's factory.
  static void install();

 private:
  std::unique_ptr<VideoPlayer> _player;
};
