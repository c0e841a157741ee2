#include "screens/home/demo_animation.h"

#include <algorithm>

#include <QEvent>
#include <QGraphicsEffect>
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
  const QWidget* top = window();
  if (!isVisible() || !top || (top->windowState() & Qt::WindowMinimized)) return;
  bool covered = false;
  const QRect part = clippedByAncestors(&covered);
  // Unseen since the last frame (scrolled away): stop on this frame; the paint that comes when
  // it is seen again plays on from it.
  if (part.isEmpty()) return;
  _frame = (_frame + 1) % frameCount();
  // Drawn now rather than at the next turn of the event loop: one wake-up a frame, not two.
  if (covered || !drawOnServer(part)) repaint();
  _timer.start(_delaysMs[static_cast<size_t>(_frame)]);
}

QRect DemoAnimation::clippedByAncestors(bool* covered) const {
  QRect part = rect();
  *covered = graphicsEffect() != nullptr;
  QPoint origin;  // the origin of `child`'s parent in this widget's coordinates
  for (const QWidget* child = this; !child->isWindow() && child->parentWidget(); child = child->parentWidget()) {
    const QWidget* parent = child->parentWidget();
    origin -= child->pos();
    part &= QRect(origin, parent->size());
    if (parent->graphicsEffect()) *covered = true;
    // Children later in the list are stacked above.
    const QObjectList& siblings = parent->children();
    for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(child)) + 1; i < siblings.size(); ++i) {
      const auto* sibling = qobject_cast<const QWidget*>(siblings[i]);
      if (sibling && !sibling->isWindow() && sibling->isVisible() && sibling->geometry().translated(origin).intersects(part)) {
        *covered = true;
      }
    }
  }
  return part;
}

bool DemoAnimation::drawOnServer(const QRect& part) {
  QWidget* top = window();
  QWindow* handle = top ? top->windowHandle() : nullptr;
  // At other ratios the server's copy and the painted one could land a pixel apart.
  if (!handle || devicePixelRatioF() != 1.0) return false;
  prepareShown();
  if (_shown.empty()) return false;
  if (_onServer.isEmpty() || _serverWindow != handle->winId()) {
    if (_serverRefused && _serverWindow == handle->winId()) return false;
    std::vector<QImage> frames;
    frames.reserve(_shown.size());
    for (const QPixmap& shown : _shown) frames.push_back(shown.toImage());
    _serverWindow = handle->winId();
    _serverRefused = !_onServer.upload(handle, frames);
    if (_serverRefused) return false;
  }
  _onServer.draw(handle, _frame, part, mapTo(top, part.topLeft()));
  _drewOnServer = true;
  return true;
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
  _timer.stop();
}

bool DemoAnimation::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window() && event->type() == QEvent::WindowStateChange) {
    if (window()->windowState() & Qt::WindowMinimized) {
      _timer.stop();
    } else {
      playIfSeen();
    }
  } else if (event->type() == QEvent::Move && _drewOnServer) {
    // A moved ancestor (a scrolled page) may be moved by copying its painted pixels, which may
    // hold an older frame than the screen once frames come from the server: paint this one again.
    update();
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
  _onServer.clear();
  _serverRefused = false;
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
