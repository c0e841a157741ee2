#pragma once

#include <optional>
#include <vector>

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include "widgets/player/audio_player.h"
#include "widgets/player/video_player.h"

namespace test_support {

// A video player that plays nothing: tests set its state and read what was asked of it.
// Seeks clamp to 0 and the duration as the real one does; a frame step moves by `frameStep`.
class FakeVideoPlayer : public VideoPlayer {
  Q_OBJECT

 public:
  explicit FakeVideoPlayer(QObject* parent = nullptr);
  ~FakeVideoPlayer() override;

  // What open() does: succeed (with the state set below) or throw this text.
  std::optional<QString> openFailure;
  PlayerDuration openDuration{std::chrono::seconds(10)};
  PlayerMediaInfo openInfo;
  QSize openSize{320, 240};
  PlayerDuration frameStep{std::chrono::milliseconds(100)};

  // Every call, in order ("open /a.mp4", "play", "seek 5000000", "audioTracks 2", ...).
  QStringList calls;
  // Set when the object is destroyed (point it at a flag the test keeps).
  bool* destroyedFlag = nullptr;
  // While set, a seek waits for releaseSeeks() before it moves and completes.
  bool holdSeeks = false;
  void releaseSeeks();

  QCoro::Task<void> open(QString path) override;
  bool isInitialized() const override { return _initialized; }
  bool isPlaying() const override { return _playing; }
  bool isLooping() const override { return _looping; }
  PlayerDuration position() const override { return _position; }
  PlayerDuration duration() const override { return _duration; }
  QList<BufferedRange> buffered() const override { return _buffered; }
  double volume() const override { return _volume; }
  double speed() const override { return _speed; }
  QSize size() const override { return _size; }
  PlayerMediaInfo mediaInfo() const override { return _info; }

  void setLooping(bool on) override;
  void play() override;
  void pause() override;
  QCoro::Task<void> seekTo(PlayerDuration position) override;
  void setSpeed(double speed) override;
  // Kept in playEnd; the test plays the player to it by hand.
  void setPlayEnd(std::optional<PlayerDuration> end) override { playEnd = end; }
  void setVolume(double volume) override;
  void setActiveAudioTracks(const QList<int>& tracks) override;
  void setActiveSubtitleTracks(const QList<int>& tracks) override;
  QCoro::Task<std::optional<PlayerDuration>> stepForward() override;
  QCoro::Task<std::optional<PlayerDuration>> stepBackward() override;
  QWidget* createView(QWidget* parent) override;

  // Test-side changes, each announced as the real player does.
  void setPosition(PlayerDuration position);
  void setBuffered(QList<BufferedRange> ranges);
  void setPlayingState(bool playing);

  QList<int> activeAudioTracks;
  QList<int> activeSubtitleTracks;
  std::optional<PlayerDuration> playEnd;

 signals:
  void seeksReleased();

 private:
  bool _initialized = false;
  bool _playing = false;
  bool _looping = false;
  PlayerDuration _position{0};
  PlayerDuration _duration{0};
  QList<BufferedRange> _buffered;
  double _volume = 1.0;
  double _speed = 1.0;
  QSize _size;
  PlayerMediaInfo _info;
};

// An audio player that plays nothing; the test moves its position.
class FakeAudioPlayer : public AudioPlayer {
  Q_OBJECT

 public:
  explicit FakeAudioPlayer(QObject* parent = nullptr);
  ~FakeAudioPlayer() override;

  std::optional<QString> openFailure;
  std::optional<PlayerDuration> openDuration{std::chrono::seconds(200)};
  QStringList calls;
  bool* destroyedFlag = nullptr;

  QCoro::Task<void> setSource(QString path) override;
  void setVolume(double volume) override;
  void resume() override;
  void pause() override;
  void stop() override;
  QCoro::Task<void> seek(PlayerDuration position) override;
  std::optional<PlayerDuration> duration() const override { return _duration; }
  PlayerDuration position() const override { return _position; }
  bool isPlaying() const override { return _playing; }
  double volume() const override { return _volume; }

  void setPosition(PlayerDuration position);

 private:
  std::optional<PlayerDuration> _duration;
  PlayerDuration _position{0};
  bool _playing = false;
  double _volume = 1.0;
};

}  // namespace test_support
