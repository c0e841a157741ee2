#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

class AudioTracksPopUp;
class HoverIconButton;
class MyBackButton;
class QGraphicsOpacityEffect;
class QHBoxLayout;
class QVariantAnimation;
class QWindow;
class ThinSlider;
class VideoPlayer;
class VideoPlayerController;
class VideoProgressIndicator;
class ViewerWindow;
class OneShotTimer;

// Plays one video in the whole window: the picture on black, fitted whole between a top bar with
// "Close" and the file name and a bottom bar with the progress bar, play controls, track pickers,
// time and volume.
// The bars fade out while the video plays and the pointer rests. The rules live in
// VideoPlayerController; this view shows them and forwards input.
class VideoPlayerScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTopBarHeight = 70;
  static constexpr int kBottomBarHeight = 60;

  // The program's player, timer and window.
  explicit VideoPlayerScreen(QString path, QWidget* parent = nullptr);
  VideoPlayerScreen(QString path, std::unique_ptr<VideoPlayer> player, std::unique_ptr<OneShotTimer> hideTimer,
                    std::shared_ptr<ViewerWindow> window, QWidget* parent = nullptr);
  ~VideoPlayerScreen() override;

  VideoPlayerController* controller() const { return _controller; }
  QWidget* videoView() const { return _view; }
  QWidget* topBar() const { return _topBar; }
  QWidget* bottomBar() const { return _bottomBar; }
  VideoProgressIndicator* progress() const { return _progress; }
  AudioTracksPopUp* audioPicker() const;
  AudioTracksPopUp* subtitlePicker() const;
  HoverIconButton* volumeButton() const { return _volumeButton; }
  QString timeText() const;
  // Opacity of the bars now (the fade's current value).
  double barsOpacity() const;

  // Restarts the picker row and readouts from the controller.
  void rebuild();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildBars(const QString& path);
  void layoutPicture();
  void rebuildPickers();
  void updateFade();

  VideoPlayerController* _controller;
  QWidget* _picture;
  QWidget* _view = nullptr;
  QWidget* _topBar;
  QWidget* _bottomBar;
  VideoProgressIndicator* _progress = nullptr;
  HoverIconButton* _playButton = nullptr;
  HoverIconButton* _volumeButton = nullptr;
  ThinSlider* _volumeSlider = nullptr;
  QWidget* _timeReadout = nullptr;
  QHBoxLayout* _pickerRow = nullptr;
  QPointer<AudioTracksPopUp> _audioPicker;
  QPointer<AudioTracksPopUp> _subtitlePicker;
  int _pickerAudioCount = -1;
  int _pickerSubtitleCount = -1;
  int _pickerAudioChoice = -1;
  int _pickerSubtitleChoice = -1;
  QGraphicsOpacityEffect* _topFade;
  QGraphicsOpacityEffect* _bottomFade;
  QVariantAnimation* _fade;
  bool _fadeTarget = true;
  bool _missingChecked = false;
  QPointer<QWindow> _watchedWindow;
};
