#pragma once

#include <QColor>
#include <QRect>
#include <QSize>

#include <qcoro/qcorotask.h>

// The window's sizes: normal for the home shell and the tool pages; a trim editor, a viewer or
// the image editor needs at least the trim editor's size, the video editor at least its own.
// The window's size and place are the user's: an editor grows a smaller window around its
// centre and never shrinks a larger one, and toNormalSize, when the editor closes, gives back
// the size the window had before it (centred where the window is now); a window the editor did
// not grow, or that the user resized meanwhile, keeps its size and place. A failure of the
// window service reaches the caller.
inline constexpr QSize kNormalWindowSize{810, 620};
inline constexpr QSize kTrimEditorWindowSize{900, 680};
inline constexpr QSize kVideoEditorWindowSize{1000, 730};

QCoro::Task<void> toNormalSize();
QCoro::Task<void> toTrimEditorSize();
QCoro::Task<void> toVideoEditorSize();
// The size the open editor's window was given (the trim editor's size when none is open): the
// largest a viewer's window may be once it leaves full screen.
QSize editorWindowSize();

// The window's translucent layer: the stored colour set's window colour, at 80 % where a
// compositor blends it with what lies beneath and opaque where none does.
QCoro::Task<void> setWindowEffects();
// The same with the window colour of a given set (the root view follows theme changes).
QCoro::Task<void> setWindowEffects(QColor windowColor);

// Whether the window's translucent pixels blend with what lies beneath (a compositor runs).
// Views that would show the page through a translucent surface draw it opaque where this is
// false. setWindowEffects brings it up to date; it is true until then.
bool windowIsTranslucent();
void setWindowIsTranslucent(bool translucent);

// The rectangle of `size` centred on the centre of `current`.
QRect centredBounds(const QRect& current, QSize size);
