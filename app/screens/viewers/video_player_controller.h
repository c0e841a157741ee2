#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include "widgets/icons.h"
#include "widgets/player/player_types.h"

class OneShotTimer;
class VideoPlayer;
class ViewerWindow;

// The state and rules of the video player screen, without its widgets: the track lists and
// choices, play and pause, 5-second steps, the volume cycle, the controls' hover timer, the keys
// and full screen. The screen shows what it says and forwards the user's input.
class VideoPlayerController : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kHideDelay{1500};
  static constexpr std::chrono::seconds kStep{5};

  VideoPlayerController(QString path, std::unique_ptr<VideoPlayer> player, std::unique_ptr<OneShotTimer> hideTimer,
                        std::shared_ptr<ViewerWindow> window, QObject* parent = nullptr);
  ~VideoPlayerController() override;

  const QString& path() const { return _path; }
  // Null once the screen has closed.
  VideoPlayer* player() const { return _player.get(); }

  // Opens the file, lists the tracks, loops and plays. A failure leaves the screen as it is
  // with failure() set; it never throws.
  QCoro::Task<void> start();
  const std::optional<QString>& failure() const { return _failure; }

  // One {"name": language or "und"} per stream, then {"name": "None"} when there was any.
  static QList<QVariantMap> buildTracks(const QList<PlayerStream>& streams);
  const QList<QVariantMap>& audioTracks() const { return _audioTracks; }
  const QList<QVariantMap>& subtitleTracks() const { return _subtitleTracks; }
  int audioChoice() const { return _audioChoice; }
  int subtitleChoice() const { return _subtitleChoice; }
  // A picker handed back one of the entries: its position becomes the choice and the only
  // active track of that kind ("None" is one past the last track: none plays).
  void chooseAudioTrack(const QVariantMap& track);
  void chooseSubtitleTrack(const QVariantMap& track);

  bool isPlaying() const;
  void playOrPause();
  // Seeks by `seconds` from the position (the player keeps it within the media).
  void seekBy(std::chrono::seconds seconds);
  void seekToFraction(double fraction);

  double volume() const;
  // Below 0.5 gives 1, above 0.5 gives 0.5, exactly 0.5 gives 0.
  static double nextVolume(double volume);
  static Icon volumeIcon(double volume);
  void cycleVolume();
  void setVolume(double volume);

  // Every pointer movement over the screen: the controls show until 1500 ms after the last one.
  void pointerMoved();
  bool hoverFlag() const { return _hover; }
  // The bars are drawn while the pointer moved lately or the video does not play.
  bool controlsVisible() const;
  bool pointerVisible() const { return _hover; }

  // The keyboard: answers whether the key was taken.
  bool handleKey(int key, bool autoRepeat);
  QCoro::Task<void> toggleFullScreen();
  // Escape: leaves full screen, or else restores the normal size and closes.
  QCoro::Task<void> escape();
  // "Close": leaves full screen first, restores the normal size, then closes.
  QCoro::Task<void> close();
  bool isClosed() const { return _closed; }

  // Texts of the time readout.
  QString positionText() const;
  QString durationText() const;

 signals:
  void changed();
  // The screen should go now; the player is already released.
  void closeRequested();

 private:
  void choose(QList<QVariantMap>& list, int& choice, const QVariantMap& track, bool audio);
  void finishClose();

  QString _path;
  std::unique_ptr<VideoPlayer> _player;
  std::unique_ptr<OneShotTimer> _hideTimer;
  std::shared_ptr<ViewerWindow> _window;
  QList<QVariantMap> _audioTracks;
  QList<QVariantMap> _subtitleTracks;
  int _audioChoice = 0;
  int _subtitleChoice = 0;
  bool _hover = false;
  bool _closed = false;
  bool _closing = false;
  std::optional<QString> _failure;
};
