#include "utils/window.h"

#include <optional>
#include <utility>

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

// What an open editor changed: the window's bounds before it, and the bounds it gave the window.
struct EditorGrowth {
  QRect before;
  QRect grown;
};

std::optional<EditorGrowth>& editorGrowth() {
  static std::optional<EditorGrowth> growth;
  return growth;
}

// Qt applies a new minimum or maximum at once, without the animation, when the window lies
// outside it. So a limit that the window already keeps is set before the animated move and one
// that would clip it after: the window never jumps and stays within its limits throughout.
QCoro::Task<void> moveWithin(QRect from, QRect to, QSize minimum, QSize maximum) {
  const bool maximumKept = from.width() <= maximum.width() && from.height() <= maximum.height();
  const bool minimumKept = from.width() >= minimum.width() && from.height() >= minimum.height();
  if (maximumKept) co_await WindowManager::setMaximumSize(maximum);
  if (minimumKept) co_await WindowManager::setMinimumSize(minimum);
  if (to != from) co_await WindowManager::setBounds(to, true);
  if (!maximumKept) co_await WindowManager::setMaximumSize(maximum);
  if (!minimumKept) co_await WindowManager::setMinimumSize(minimum);
}

QCoro::Task<void> toEditorSize(QSize need) {
  const QRect bounds = co_await WindowManager::getBounds();
  const QSize size = bounds.size().expandedTo(need);
  const QRect target = size == bounds.size() ? bounds : centredBounds(bounds, size);
  // An editor opened over another keeps the first one's record; any other is a new start.
  std::optional<EditorGrowth>& growth = editorGrowth();
  if (!growth || growth->grown.size() != bounds.size()) growth = EditorGrowth{bounds, target};
  growth->grown = target;
  co_await moveWithin(bounds, target, need, size);
}

}  // namespace

QRect centredBounds(const QRect& current, QSize size) {
  // Centre in real numbers, as the window service measures: (x + w / 2) - W / 2.
  const double cx = current.x() + current.width() / 2.0;
  const double cy = current.y() + current.height() / 2.0;
  return QRect(qRound(cx - size.width() / 2.0), qRound(cy - size.height() / 2.0), size.width(), size.height());
}

QCoro::Task<void> toNormalSize() {
  const QRect bounds = co_await WindowManager::getBounds();
  QRect target = bounds;
  // Only the editor's own growth is undone: a size the user chose meanwhile stays. A window
  // left where the editor put it goes back exactly; one the user moved, around its new centre.
  if (const std::optional<EditorGrowth> growth = std::exchange(editorGrowth(), std::nullopt)) {
    if (bounds == growth->grown) {
      target = growth->before;
    } else if (bounds.size() == growth->grown.size()) {
      target = centredBounds(bounds, growth->before.size());
    }
  }
  const QSize size = target.size().expandedTo(kNormalWindowSize);
  if (size != target.size()) target = centredBounds(target, size);
  co_await moveWithin(bounds, target, kNormalWindowSize, target.size());
}

QCoro::Task<void> toTrimEditorSize() { co_await toEditorSize(kTrimEditorWindowSize); }

QCoro::Task<void> toVideoEditorSize() { co_await toEditorSize(kVideoEditorWindowSize); }

QSize editorWindowSize() {
  const std::optional<EditorGrowth>& growth = editorGrowth();
  return growth ? growth->grown.size() : kTrimEditorWindowSize;
}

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
