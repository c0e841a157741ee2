#include "utils/window.h"

#include <QVariant>

#include "engine/compositor.h"
#include "theme.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/window_manager.h"

namespace {

bool& translucentWindow() {
  static bool translucent = true;
  return translucent;
}

// Minimum and maximum both follow the size: the window is of fixed size, and a minimum above
// the start-up maximum of 810 by 620 is refused or clamped by Qt and the window managers, so the
// editors could never grow. The limits are set in the order that never puts the minimum above
// the maximum: growing raises the maximum first, shrinking lowers the minimum first.
QCoro::Task<void> toSize(QSize size) {
  const QRect bounds = co_await WindowManager::getBounds();
  const bool growing = size.width() > bounds.width() || size.height() > bounds.height();
  if (growing) {
    co_await WindowManager::setMaximumSize(size);
    co_await WindowManager::setMinimumSize(size);
  } else {
    co_await WindowManager::setMinimumSize(size);
    co_await WindowManager::setMaximumSize(size);
  }
  co_await WindowManager::setBounds(centredBounds(bounds, size), true);
}

}  // namespace

QRect centredBounds(const QRect& current, QSize size) {
  // Centre in real numbers, as the window service measures: (x + w / 2) - W / 2.
  const double cx = current.x() + current.width() / 2.0;
  const double cy = current.y() + current.height() / 2.0;
  return QRect(qRound(cx - size.width() / 2.0), qRound(cy - size.height() / 2.0), size.width(), size.height());
}

QCoro::Task<void> toNormalSize() { co_await toSize(kNormalWindowSize); }

QCoro::Task<void> toTrimEditorSize() { co_await toSize(kTrimEditorWindowSize); }

QCoro::Task<void> toVideoEditorSize() { co_await toSize(kVideoEditorWindowSize); }

QCoro::Task<void> setWindowEffects() {
  const Fh& set = Fh::forStoredTheme(Cache::settingsBox().get(QStringLiteral("apptheme")));
  QCoro::Task<void> applied = setWindowEffects(set.window);
  co_await applied;
}

QCoro::Task<void> setWindowEffects(QColor windowColor) {
  // The host decides between translucent and opaque: only it knows whether a compositor runs.
  QCoro::Task<void> applied = WindowManager::setTranslucentEffect(windowColor);
  co_await applied;
  setWindowIsTranslucent(compositorActive());
}

bool windowIsTranslucent() { return translucentWindow(); }

void setWindowIsTranslucent(bool translucent) { translucentWindow() = translucent; }
