#pragma once

#include <QPoint>

class QWidget;

// Helpers shared by the kit's widget tests.
namespace kit_test {

// The settings store opened once for this test process (in its private HOME).
void ensureCache();
// A real click at `pos` of `window`, delivered to whatever lies there (overlays included).
void clickAt(QWidget* window, QPoint pos);
// The pointer enters or leaves `widget`.
void hover(QWidget* widget, bool inside = true);

}  // namespace kit_test
