/*
 * Sends test clicks and keys through a widget's top-level window, polling first until the click
 * would land on its target.
 */
#include "support/window_input.h"

#include <QPoint>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "support/wait.h"

namespace test_support {

bool clickThrough(QWidget* widget, int timeoutMs) {
  if (!widget) return false;
  QWidget* top = widget->window();
  const auto at = [&] { return widget->mapTo(top, widget->rect().center()); };
  const bool shown = waitUntil(
      [&] {
        // The point is worked out anew at each poll, since layout may still move the widget;
        // another widget covering it keeps the wait going.
        QWidget* under = top->childAt(at());
        return under == widget || widget->isAncestorOf(under);
      },
      timeoutMs);
  if (!shown) return false;
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at());
  return true;
}

void typeThrough(QWidget* widget, const QString& text) {
  QWindow* window = widget->window()->windowHandle();
  for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
}

}  // namespace test_support
