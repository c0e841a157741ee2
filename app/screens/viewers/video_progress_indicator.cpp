/*
 * Draws the video's progress and turns presses and drags into seek requests. While the player is
 * not open, a looping animation drives the repaints; after that the player's changed signal does,
 * and paintEvent() reads position and buffer afresh. The bar never seeks itself: it emits
 * scrubbed() with a fraction from 0 to 1 and shows the new position once the player reports it.
 */
#include "screens/viewers/video_progress_indicator.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

#include "providers/theme_provider.h"
#include "widgets/player/video_player.h"

namespace {

// Integer division drops the remainder: a count of 1999 gives 1.
std::int64_t wholeMs(PlayerDuration duration) { return duration.count() / 1000; }

}  // namespace

VideoProgressIndicator::VideoProgressIndicator(VideoPlayer* player, Colors colors, bool allowScrubbing, QWidget* parent)
    : QWidget(parent), _player(player), _colors(std::move(colors)), _scrubbing(allowScrubbing) {
  setFixedHeight(int(kBarHeight + 4));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (allowScrubbing) setCursor(Qt::PointingHandCursor);
  _indeterminate = new QVariantAnimation(this);
  _indeterminate->setStartValue(0.0);
  _indeterminate->setEndValue(1.0);
  _indeterminate->setDuration(1200);
  // -1 repeats without end, until the player is open or stopWaiting() is called.
  _indeterminate->setLoopCount(-1);
  connect(_indeterminate, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  _indeterminate->start();
  if (player) connect(player, &VideoPlayer::changed, this, [this] {
    // The moving bar runs only until the player is open.
    if (_player && _player->isInitialized()) _indeterminate->stop();
    update();
  });
}

QSize VideoProgressIndicator::sizeHint() const { return QSize(200, int(kBarHeight + 4)); }

double VideoProgressIndicator::fraction(std::int64_t partMs, std::int64_t durationMs) {
  if (durationMs <= 0) return 0;
  // The clamp keeps a position slightly past the end, say 10050 of 10000 ms, at 1.
  return std::clamp(double(partMs) / double(durationMs), 0.0, 1.0);
}

double VideoProgressIndicator::playedFraction() const {
  if (!_player || !_player->isInitialized()) return 0;
  return fraction(wholeMs(_player->position()), wholeMs(_player->duration()));
}

double VideoProgressIndicator::bufferedFraction() const {
  if (!_player || !_player->isInitialized()) return 0;
  // Only the furthest end counts and gaps are ignored: ranges 0-10 s and 40-50 s of a 100 s video
  // give 0.5.
  std::int64_t end = 0;
  for (const BufferedRange& range : _player->buffered()) end = std::max(end, wholeMs(range.end));
  return fraction(end, wholeMs(_player->duration()));
}

void VideoProgressIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  const double top = 2;
  const QRectF bar(0, top, width(), kBarHeight);
  const bool ready = _player && _player->isInitialized();
  if (!ready && _stalled) {
    p.fillRect(bar, _colors.background.resolve(set));
    return;
  }
  if (!ready) {
    // A moving stretch of the played colour on the background colour.
    p.fillRect(bar, _colors.background.resolve(set));
    const double t = _indeterminate->currentValue().toDouble();
    const double length = width() * 0.3;
    // Runs from just outside the left edge to just outside the right: at width 200 the stretch is
    // 60 long and goes from -60 through 70 at half time to 200. The intersection trims what sticks
    // out.
    const double left = -length + t * (width() + length);
    p.fillRect(QRectF(left, top, length, kBarHeight).intersected(bar), _colors.played.resolve(set));
    return;
  }
  p.fillRect(bar, _colors.background.resolve(set));
  // Painted before the played part, which covers it up to the position.
  p.fillRect(QRectF(0, top, width() * bufferedFraction(), kBarHeight), _colors.buffered.resolve(set));
  const double played = playedFraction();
  p.fillRect(QRectF(0, top, width() * played, kBarHeight), _colors.played.resolve(set));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // Keeps the dot inside at the end: at width 200 it stops at 192, not 200.
  const double dotLeft = std::min(width() * played, width() - kDotSize);
  p.drawEllipse(QRectF(dotLeft, top - 2, kDotSize, kDotSize));
}

void VideoProgressIndicator::mousePressEvent(QMouseEvent* event) {
  if (!_scrubbing || event->button() != Qt::LeftButton) return;
  _dragging = true;
  // max() avoids dividing by zero at no width.
  emit scrubbed(std::clamp(event->position().x() / std::max(1, width()), 0.0, 1.0));
}

void VideoProgressIndicator::mouseMoveEvent(QMouseEvent* event) {
  // Moves keep coming when a drag leaves the widget, so x = -20 gives 0 and x = 250 of 200 gives
  // 1.
  if (_dragging) emit scrubbed(std::clamp(event->position().x() / std::max(1, width()), 0.0, 1.0));
}

void VideoProgressIndicator::mouseReleaseEvent(QMouseEvent*) { _dragging = false; }

// If the player does open later, the normal bar is still drawn, since paintEvent() looks at
// _stalled only while the player is not ready.
void VideoProgressIndicator::stopWaiting() {
  _stalled = true;
  _indeterminate->stop();
  update();
}
