#include "screens/home/demo_animation.h"

#include <algorithm>

#include <QEvent>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include "providers/theme_provider.h"

namespace {

// A delay a GIF leaves at 0 or 1 hundredth is shown as a tenth of a second, as browsers do.
int demoFrameDelay(int delayMs) { return delayMs < 20 ? 100 : delayMs; }

}  // namespace

DemoAnimation::DemoAnimation(const QString& file, double cornerRadius, QWidget* parent)
    : QWidget(parent), _cornerRadius(cornerRadius) {
  // Every pixel is drawn by paintEvent, so nothing under it is painted again for a new frame.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  QImageReader reader(file);
  while (true) {
    QImage frame = reader.read();
    if (frame.isNull()) break;
    _source.push_back(frame.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    _delaysMs.push_back(demoFrameDelay(reader.nextImageDelay()));
  }
  _timer.setSingleShot(true);
  _timer.callOnTimeout(this, &DemoAnimation::nextFrame);
}

bool DemoAnimation::isSeen() const {
  const QWidget* top = window();
  return isVisible() && top && !(top->windowState() & Qt::WindowMinimized) && !visibleRegion().isEmpty();
}

void DemoAnimation::playIfSeen() {
  if (_source.size() < 2 || _timer.isActive() || !isSeen()) return;
  _timer.start(_delaysMs[static_cast<size_t>(_frame)]);
}

void DemoAnimation::nextFrame() {
  // Unseen since the last frame (scrolled away, covered, minimised): stop on this frame; the
  // next paint, which comes when it is seen again, plays on from it.
  if (!isSeen()) return;
  _frame = (_frame + 1) % frameCount();
  // Drawn now rather than at the next turn of the event loop: one wake-up a frame, not two.
  repaint();
  playIfSeen();
}

void DemoAnimation::watchWindow() {
  QWidget* top = window();
  if (top == _watchedWindow) return;
  if (_watchedWindow) _watchedWindow->removeEventFilter(this);
  _watchedWindow = top;
  if (top && top != this) top->installEventFilter(this);
}

void DemoAnimation::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  watchWindow();
  playIfSeen();
}

void DemoAnimation::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  _timer.stop();
}

bool DemoAnimation::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _watchedWindow && event->type() == QEvent::WindowStateChange) {
    if (_watchedWindow->windowState() & Qt::WindowMinimized) {
      _timer.stop();
    } else {
      playIfSeen();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void DemoAnimation::prepareShown() {
  const QColor backdrop = ThemeProvider::of(this).surface;
  const qreal ratio = devicePixelRatioF();
  if (size() == _shownSize && ratio == _shownRatio && backdrop == _shownBackdrop && !_shown.empty()) return;
  _shownSize = size();
  _shownRatio = ratio;
  _shownBackdrop = backdrop;
  _shown.clear();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (pixels.isEmpty()) return;
  QPainterPath corners;
  corners.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), _cornerRadius * ratio, _cornerRadius * ratio);
  _shown.reserve(_source.size());
  for (const QImage& frame : _source) {
    QPixmap shown(pixels);
    shown.fill(backdrop);
    QPainter p(&shown);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(corners, QBrush(frame.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    p.end();
    shown.setDevicePixelRatio(ratio);
    _shown.push_back(shown);
  }
}

void DemoAnimation::paintEvent(QPaintEvent* event) {
  prepareShown();
  QPainter p(this);
  if (_shown.empty()) {
    p.fillRect(event->rect(), ThemeProvider::of(this).background);
    return;
  }
  p.drawPixmap(0, 0, _shown[static_cast<size_t>(std::min(_frame, frameCount() - 1))]);
  p.end();
  // A paint means it is on the screen again (scrolled back, restored, shown).
  playIfSeen();
}
