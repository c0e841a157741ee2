#pragma once

class QString;
class QWidget;

namespace test_support {

// Input as a user gives it: through the window's own handle, so that the focus moves and the
// implicit mouse grab happens as on screen.

// A click at the middle of `widget` through its window, once the window shows it (or a part of
// it) there; false, with nothing clicked, when it never does.
bool clickThrough(QWidget* widget, int timeoutMs = 3000);

// `text` typed key by key to the focus widget of `widget`'s window.
void typeThrough(QWidget* widget, const QString& text);

}  // namespace test_support
