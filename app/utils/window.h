#pragma once

#include <QColor>
#include <QRect>
#include <QSize>

#include <qcoro/qcorotask.h>

// The window's sizes: normal for the home shell and the tool pages, larger while a trim editor,
// a viewer or the image editor is open, and largest for the video editor. Each call keeps the
// window's centre where it is; a failure of the window service reaches the caller.
inline constexpr QSize kNormalWindowSize{810, 620};
inline constexpr QSize kTrimEditorWindowSize{900, 680};
inline constexpr QSize kVideoEditorWindowSize{1000, 730};

QCoro::Task<void> toNormalSize();
QCoro::Task<void> toTrimEditorSize();
QCoro::Task<void> toVideoEditorSize();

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
