/*
 * Plays a transition between two navigation bars by fading still pictures of their titles on an
 * overlay in the window. start checks both bars, takes the snapshots and runs an animation that
 * feeds setProgress; each step repaints with a blended background and fresh opacities. The bars
 * are read while the snapshots are taken and not during the animation, so they may change or go
 * away meanwhile. The overlay ignores the mouse and deletes itself at the end.
 */
#include "widgets/navigation_bar_cross_fade.h"

#include <algorithm>

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include "widgets/my_sliver_navigation_bar.h"

namespace {

// The CSS timing functions "ease-in" and "ease-out".
double easeIn(double t) {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
  // Clamping lets the fade helpers pass values outside 0 to 1: before its window a fade rests at
  // its start, after it at its end.
  return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

double easeOut(double t) {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

// Opacity 1 to 0 over progress 0..`by`.
double fadeOutBy(double progress, double by) { return 1 - easeOut(progress / by); }
// Opacity 0 to 1 over progress `from`..1.
double fadeInFrom(double progress, double from) { return easeIn((progress - from) / (1 - from)); }

QColor mixColors(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                          static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

}  // namespace

// At progress 0.5 the bottom titles have been gone since 0.4 and the top leading title has yet to
// start at 0.6, so the two leading titles do not overlap. The top large title, if shown, is
// already at easeIn(0.2 / 0.7).
NavigationBarCrossFade::Opacities NavigationBarCrossFade::opacitiesAt(double progress, bool bottomShowsLargeTitle,
                                                                      bool topShowsLargeTitle) {
  Opacities o;
  o.bottomLeading = fadeOutBy(progress, 0.4);
  o.bottomLargeTitle = bottomShowsLargeTitle ? fadeOutBy(progress, 0.4) : 0;
  o.topLeading = fadeInFrom(progress, 0.6);
  o.topLargeTitle = topShowsLargeTitle ? fadeInFrom(progress, 0.3) : 0;
  return o;
}

// The rectangles are stored in window coordinates, so `window` has to be an ancestor of the bar's
// widgets. A large title that is collapsed or absent leaves a null image, which painting skips.
NavigationBarCrossFade::Snapshot NavigationBarCrossFade::snapshot(MySliverNavigationBar* bar, QWidget* window) {
  Snapshot s;
  s.background = bar->resolvedBackgroundColor();
  s.height = bar->height();
  s.showsLargeTitle = bar->showLargeTitle();
  if (QWidget* leading = bar->leading()) {
    s.leading = leading->grab().toImage();
    s.leadingRect = QRect(leading->mapTo(window, QPoint(0, 0)), leading->size());
  }
  if (QWidget* title = bar->largeTitle(); title && s.showsLargeTitle) {
    s.largeTitle = title->grab().toImage();
    s.largeTitleRect = QRect(title->mapTo(window, QPoint(0, 0)), title->size());
  }
  return s;
}

NavigationBarCrossFade::NavigationBarCrossFade(QWidget* window, Snapshot bottom, Snapshot top, QRect area)
    : QWidget(window), _bottom(std::move(bottom)), _top(std::move(top)) {
  setObjectName(QStringLiteral("navigationBarCrossFade"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(area);
}

NavigationBarCrossFade* NavigationBarCrossFade::start(MySliverNavigationBar* bottomBar, MySliverNavigationBar* topBar,
                                                      int durationMs, bool reverse) {
  if (!bottomBar || !topBar || !bottomBar->isTransitionable() || !topBar->isTransitionable()) return nullptr;
  // mapTo needs an ancestor, so the bottom bar has to live in the top bar's window.
  QWidget* window = topBar->window();
  const QRect bottomRect(bottomBar->mapTo(window, QPoint(0, 0)), bottomBar->size());
  const QRect topRect(topBar->mapTo(window, QPoint(0, 0)), topBar->size());
  // Both bars' rectangles, enlarged to the larger width and height of the two.
  const QRect area(bottomRect.topLeft().y() < topRect.topLeft().y() ? bottomRect.topLeft() : topRect.topLeft(),
                   QSize(std::max(bottomRect.width(), topRect.width()), std::max(bottomRect.height(), topRect.height())));
  auto* fade = new NavigationBarCrossFade(window, snapshot(bottomBar, window), snapshot(topBar, window), area);
  // Set before the overlay is shown, so that a reverse run does not begin with a frame at progress
  // 0.
  fade->setProgress(reverse ? 1 : 0);
  fade->show();
  fade->raise();
  // Owned by the overlay, so the animation goes with it if the window is destroyed midway.
  auto* animation = new QVariantAnimation(fade);
  animation->setDuration(durationMs);
  animation->setStartValue(reverse ? 1.0 : 0.0);
  animation->setEndValue(reverse ? 0.0 : 1.0);
  connect(animation, &QVariantAnimation::valueChanged, fade,
          [fade](const QVariant& value) { fade->setProgress(value.toDouble()); });
  // Callers must not keep using the returned pointer once the animation has finished.
  connect(animation, &QVariantAnimation::finished, fade, &QObject::deleteLater);
  animation->start();
  return fade;
}

void NavigationBarCrossFade::setProgress(double progress) {
  _progress = progress;
  update();
}

void NavigationBarCrossFade::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const double t = std::clamp(_progress, 0.0, 1.0);
  // From 102 to 44 at t = 0.25 this is 102 - 14.5 = 87.5, cut to 87.
  const int height = static_cast<int>(_bottom.height + (_top.height - _bottom.height) * t);
  p.fillRect(QRect(0, 0, width(), height), mixColors(_bottom.background, _top.background, t));
  const Opacities o = opacitiesAt(t, _bottom.showsLargeTitle, _top.showsLargeTitle);
  const auto draw = [&](const QImage& image, const QRect& rect, double opacity) {
    if (image.isNull() || opacity <= 0) return;
    p.setOpacity(opacity);
    // The overlay is a direct child of the window, so subtracting its position turns window
    // coordinates into its own: a title at x = 216 under an overlay at x = 200 is drawn at 16.
    p.drawImage(rect.translated(-pos()), image);
  };
  draw(_bottom.leading, _bottom.leadingRect, o.bottomLeading);
  draw(_bottom.largeTitle, _bottom.largeTitleRect, o.bottomLargeTitle);
  draw(_top.leading, _top.leadingRect, o.topLeading);
  draw(_top.largeTitle, _top.largeTitleRect, o.topLargeTitle);
}
