#pragma once

#include <functional>

class QObject;
class QWidget;

// Keeps the user's place when a view is built again under them (a row or a page that rebuilds
// on a notification): the keyboard focus, and what was typed there, move from the old copy of
// the view to the same place in the new one.
namespace FocusCarry {

// Whether the keyboard focus is on `root` or on a widget inside it (false for a null root).
bool holdsFocus(const QWidget* root);

// When the focus is inside `from`: finds the widget at the same place in `to` (the same class and
// object name at each step down, counted among the siblings of that class and name), gives it
// the old line's text when the user changed it, and the old cursor and selection, and moves the
// focus there. The old widget is not told that the focus went: it is about to go itself, and a
// field that commits on focus loss would otherwise hand on what it held before the rebuild.
// False when the focus is not inside `from` or `to` has no such widget.
bool carry(QWidget* from, QWidget* to);

// Runs `run` (unless `context` is gone) once the input event under way has been handled and no
// mouse button is held, so that a click into a field (focus, then selecting its text on release)
// is over before the view under it is built again.
void afterInput(QObject* context, std::function<void()> run);

}  // namespace FocusCarry
