#pragma once

#include <memory>
#include <optional>

#include <QImage>
#include <QPointer>
#include <QWidget>

class AudioPlayer;
class AudioPlayerController;
class ThinSlider;

// The small player card for one audio file at the window's top right: cover with a play button,
// title, time, "Close" and a position slider. It starts playing at once; "Close", Escape or a
// click anywhere outside the card stops the sound and closes it, except in the window's drag
// strip, which moves the window. It covers the whole window (transparent outside the card).
class AudioPlayerScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCardWidth = 300;
  static constexpr int kCoverSize = 50;

  AudioPlayerScreen(QString path, std::optional<QString> coverPath, QString title, QWidget* parent = nullptr);
  AudioPlayerScreen(QString path, std::optional<QString> coverPath, QString title, std::unique_ptr<AudioPlayer> player,
                    QWidget* parent = nullptr);
  ~AudioPlayerScreen() override;

  AudioPlayerController* controller() const { return _controller; }
  QRect cardRect() const;
  QRect coverRect() const;
  bool hasCover() const { return !_cover.isNull(); }
  QString timeText() const;
  ThinSlider* slider() const { return _slider; }
  QWidget* closePill() const { return _closePill; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void rebuild();
  void closeCard();

  AudioPlayerController* _controller;
  QString _title;
  QImage _cover;
  ThinSlider* _slider;
  QWidget* _closePill;
  double _entrance = 1;  // 0 to 1 while the card slides in
  bool _started = false;
};
