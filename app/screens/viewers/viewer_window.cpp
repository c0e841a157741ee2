/*
 * Carries out the viewers' window operations through WindowManager, awaiting each step so that the
 * size limit and the full-screen state change in a fixed order.
 */
#include "screens/viewers/viewer_window.h"

#include <QScreen>

#include "utils/window.h"
#include "utils/window_manager.h"

AppViewerWindow::AppViewerWindow(QWidget* context) : _context(context) {}

QCoro::Task<bool> AppViewerWindow::isFullScreen() {
  QCoro::Task<bool> answer = WindowManager::isFullScreen();
  co_return co_await std::move(answer);
}

QCoro::Task<void> AppViewerWindow::setFullScreen(bool on) {
  if (on) {
    // The window's size is fixed while a viewer is open; the limit must let the screen's size in.
    QSize screenSize(3840, 2160);
    // Without a context or screen the preset size above stands in.
    if (_context && _context->screen()) screenSize = _context->screen()->geometry().size();
    QCoro::Task<void> lifted = WindowManager::setMaximumSize(screenSize.expandedTo(kTrimEditorWindowSize));
    co_await std::move(lifted);
    QCoro::Task<void> full = WindowManager::setFullScreen(true);
    co_await std::move(full);
  } else {
    // The reverse order of entering: full screen ends first, so the smaller limit is not put on a
    // window that still fills the screen.
    QCoro::Task<void> normal = WindowManager::setFullScreen(false);
    co_await std::move(normal);
    QCoro::Task<void> limited = WindowManager::setMaximumSize(editorWindowSize());
    co_await std::move(limited);
  }
}

QCoro::Task<void> AppViewerWindow::toNormalSize() {
  // The leading :: calls the global function; without it this method would call itself.
  QCoro::Task<void> normal = ::toNormalSize();
  co_await std::move(normal);
}
