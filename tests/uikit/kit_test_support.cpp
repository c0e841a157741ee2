/*
 * Opens the settings store once per process and feeds synthetic mouse input to widgets under test.
 */
#include "uikit/kit_test_support.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <qcoro/qcorotask.h>

#include "utils/cache/cache.h"

namespace kit_test {

void ensureCache() {
  static bool done = false;
  if (done) return;
  QCoro::waitFor(Cache::init());
  done = true;
}

void clickAt(QWidget* window, QPoint pos) {
  // Clicking the native window makes Qt pick the receiving widget itself; windowHandle() exists
  // only once the window has been created natively.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, pos);
}

void hover(QWidget* widget, bool inside) {
  if (inside) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(widget, &enter);
  } else {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
  }
}

}  // namespace kit_test
