#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "theme.h"

class VideoPlayer;

// The progress bar of the video player: indeterminate until the player is open; then the read-
// ahead part, the played part and a white dot at the position. Pressing or dragging it seeks.
// It follows the player from its creation and lets go when it is destroyed.
class VideoProgressIndicator : public QWidget {
  Q_OBJECT

 public:
  struct Colors {
    ThemedColor played = QColor::fromRgba(kAccentColor);
    ThemedColor buffered = [](const Fh& set) { return set.border; };
    ThemedColor background = [](const Fh& set) { return set.border; };
  };
  static constexpr double kBarHeight = 6;
  static constexpr double kDotSize = 8;

  VideoProgressIndicator(VideoPlayer* player, Colors colors, bool allowScrubbing, QWidget* parent = nullptr);

  // Fractions of the width: played P / D and buffered B / D (0 without a duration).
  static double fraction(std::int64_t partMs, std::int64_t durationMs);
  double playedFraction() const;
  double bufferedFraction() const;

  // The player will not open: the moving bar stops.
  void stopWaiting();

  QSize sizeHint() const override;

 signals:
  // A press or drag asks for this fraction of the duration.
  void scrubbed(double fraction);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPointer<VideoPlayer> _player;
  Colors _colors;
  bool _scrubbing;
  bool _dragging = false;
  bool _stalled = false;
  QVariantAnimation* _indeterminate;
};
