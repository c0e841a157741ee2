#pragma once

#include <QColor>
#include <QRect>
#include <QSize>

#include <QCoro/QCoroTask>

// The App's way to the host window: every call is sent over the "window_manager" channel and
// completes when the host has replied. Without a host (App tests that run no host) a call
// completes promptly with a neutral value (an empty rect, false) and the first such call is logged.
// An error answer of the host is thrown as EnginePlatformException.
class WindowManager {
 public:
  static QCoro::Task<QRect> getBounds();
  // animate: the host moves the window with a short geometry animation (about 250 ms).
  static QCoro::Task<void> setBounds(QRect bounds, bool animate);
  static QCoro::Task<void> setMinimumSize(QSize size);
  static QCoro::Task<void> setMaximumSize(QSize size);
  static QCoro::Task<void> setSize(QSize size);
  // Centred on the screen under the pointer.
  static QCoro::Task<void> center();
  static QCoro::Task<void> setTitleBarHidden(bool windowButtonsVisible);
  static QCoro::Task<void> setBackgroundTransparent();
  // Window colour at 80% over a compositor; opaque where there is none.
  static QCoro::Task<void> setTranslucentEffect(QColor windowColor);
  static QCoro::Task<void> show();
  static QCoro::Task<void> focus();
  static QCoro::Task<bool> isFullScreen();
  static QCoro::Task<void> setFullScreen(bool on);
};
