#include "screens/home/demo_animation.h"

#include <algorithm>

#include <QEvent>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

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
  if (_unseen) {
    _unseen = false;
    _loopsLeft = kLoopsWhenSeen;
  }
  if (_loopsLeft <= 0 && !_pointerOver) return;
  _timer.start(_delaysMs[static_cast<size_t>(_frame)]);
}

void DemoAnimation::stopUnseen() {
  _timer.stop();
  _unseen = true;
}

void DemoAnimation::cameIntoSight() {
  _loopsLeft = kLoopsWhenSeen;
  playIfSeen();
}

void DemoAnimation::checkSight() {
  if (isSeen()) {
    playIfSeen();
  } else {
    stopUnseen();
  }
}

void DemoAnimation::nextFrame() {
  // Unseen since the last frame (scrolled away): stop on this frame; it plays on from it when
  // it is seen again.
  if (!isSeen()) {
    stopUnseen();
    return;
  }
  _frame = (_frame + 1) % frameCount();
  if (_frame == 0 && !_pointerOver) --_loopsLeft;
  // Drawn now rather than at the next turn of the event loop: one wake-up a frame, not two.
  repaint();
  if (_frame == 0 && _loopsLeft <= 0 && !_pointerOver) {
    _timer.stop();
    return;
  }
  _timer.start(_delaysMs[static_cast<size_t>(_frame)]);
}

void DemoAnimation::watchAncestors() {
  for (const QPointer<QWidget>& watched : _watched) {
    if (watched) watched->removeEventFilter(this);
  }
  _watched.clear();
  for (QWidget* up = parentWidget(); up; up = up->isWindow() ? nullptr : up->parentWidget()) {
    up->installEventFilter(this);
    _watched.emplace_back(up);
  }
}

void DemoAnimation::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  watchAncestors();
  playIfSeen();
}

void DemoAnimation::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  stopUnseen();
}

bool DemoAnimation::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowStateChange:
      if (watched != window()) break;
      if (window()->windowState() & Qt::WindowMinimized) {
        stopUnseen();
      } else {
        playIfSeen();
      }
      break;
    case QEvent::WindowActivate:
      if (watched == window()) cameIntoSight();
      break;
    case QEvent::Enter:
      if (watched != parentWidget()) break;
      _pointerOver = true;
      playIfSeen();
      break;
    case QEvent::Leave:
      if (watched != parentWidget()) break;
      // The loop under way ends on the first frame.
      _pointerOver = false;
      _loopsLeft = std::max(_loopsLeft, 1);
      break;
    case QEvent::Move:
    case QEvent::Resize:
      // A scroll moves the page at once: out of view when it moved away, back when it moved in.
      if (watched != window()) checkSight();
      break;
    default:
      break;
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
