#pragma once

#include <chrono>
#include <memory>

#include <QPointer>

#include "widgets/player/video_player.h"

class MpvCore;

// The video player on libmpv. With `videoOutput` its view draws through libmpv's render API in
// an OpenGL widget; without it (tests, machines without a display) frames are decoded and dropped
// and the view stays black. Destroying the player stops playback and ends libmpv's threads.
class MpvVideoPlayer : public VideoPlayer {
  Q_OBJECT

 public:
  struct Options {
    bool videoOutput = true;
    bool audioOutput = true;
    std::chrono::milliseconds openTimeout{15000};
    // How long opening waits for the view's drawing surface once a view exists.
    std::chrono::milliseconds viewWait{3000};
  };

  MpvVideoPlayer();
  explicit MpvVideoPlayer(Options options, QObject* parent = nullptr);
  ~MpvVideoPlayer() override;

  QCoro::Task<void> open(QString path) override;

  bool isInitialized() const override;
  bool isPlaying() const override;
  bool isLooping() const override;
  PlayerDuration position() const override;
  PlayerDuration duration() const override;
  QList<BufferedRange> buffered() const override;
  double volume() const override;
  double speed() const override;
  QSize size() const override;
  PlayerMediaInfo mediaInfo() const override;

  void setLooping(bool on) override;
  void play() override;
  void pause() override;
  QCoro::Task<void> seekTo(PlayerDuration position) override;
  void setSpeed(double speed) override;
  void setPlayEnd(std::optional<PlayerDuration> end) override;
  void setVolume(double volume) override;
  void setActiveAudioTracks(const QList<int>& tracks) override;
  void setActiveSubtitleTracks(const QList<int>& tracks) override;
  QCoro::Task<std::optional<PlayerDuration>> stepForward() override;
  QCoro::Task<std::optional<PlayerDuration>> stepBackward() override;

  QWidget* createView(QWidget* parent) override;

  // The track of each kind that plays now, counted as setActive...Tracks counts; none when off.
  std::optional<int> activeAudioTrack() const;
  std::optional<int> activeSubtitleTrack() const;

 private:
  std::optional<int> activeTrack(const QString& type) const;
  // Completes once every seek sent has landed (or after as long as a seek may take).
  QCoro::Task<void> landSeeks();
  // What a frame step ends with: the position now, or none when it is still `before`.
  std::optional<PlayerDuration> stepResult(std::optional<double> before);
  void selectTrack(const char* property, const QString& type, const QList<int>& tracks);

  Options _options;
  std::unique_ptr<MpvCore> _core;
  QString _startError;
  QPointer<QWidget> _view;
};
