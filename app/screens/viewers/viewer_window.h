#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

// The window operations the viewers use: full screen, and the normal size they restore on closing.
class ViewerWindow {
 public:
  virtual ~ViewerWindow() = default;
  virtual QCoro::Task<bool> isFullScreen() = 0;
  virtual QCoro::Task<void> setFullScreen(bool on) = 0;
  virtual QCoro::Task<void> toNormalSize() = 0;
};

// The program's window through the window-management channel.
class AppViewerWindow : public ViewerWindow {
 public:
  // `context`: a widget of the window (its screen gives the full-screen size).
  explicit AppViewerWindow(QWidget* context);

  QCoro::Task<bool> isFullScreen() override;
  QCoro::Task<void> setFullScreen(bool on) override;
  QCoro::Task<void> toNormalSize() override;

 private:
  QPointer<QWidget> _context;
};
