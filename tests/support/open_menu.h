#pragma once

class QVariant;
class QWidget;

namespace test_support {

// The row of `value` in the popup menu open now over `window`, once it is in place; null when
// none comes.
QWidget* openMenuEntry(QWidget* window, const QVariant& value);

}  // namespace test_support
