#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <Qt>

class QWidget;

// Drives a window as a user does under a real X server (xvfb-run, QT_QPA_PLATFORM=xcb): clicks
// and keys go through the window system's entry (focus handling, popups, event filters), and
// pixels are read back from the screen, so what other windows or stale overlays cover shows too.
namespace screen_driver {

// Whether the program runs on an X server (the checks need real windows and OpenGL).
bool onXServer();

// The window's area as the screen shows it now.
QImage grabFromScreen(QWidget* window);
// `widget`'s rectangle in its top-level window's coordinates.
QRect rectInWindow(const QWidget* widget);
// Waits until the screen shows the window the same over three grabs in a row (transitions and
// animations have ended), at most `timeoutMs`. Video surfaces (OpenGL views) are left out: a
// playing video never stands still, and the wait would always run to its end.
void waitForStillScreen(QWidget* window, int timeoutMs = 5000);

// A left click at `at` (window coordinates) on `window`'s native window.
void clickAt(QWidget* window, QPoint at);
// A left click in the middle of `widget`, through its window.
void click(QWidget* widget);
// A key press and release sent to `window`'s native window (it reaches the focus widget).
void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types `text` into `window`'s focus widget.
void typeText(QWidget* window, const QString& text);

// The text a user reads on `widget` itself (labels, buttons, chips, back links), or its tooltip
// when it shows no text of its own.
QString textOf(const QWidget* widget);
// The visible widgets under `root` whose text or tooltip equals `text` (deepest first).
QList<QWidget*> findVisibleText(const QWidget* root, const QString& text);
// The first visible widget under `root` whose text or tooltip contains `text`, or null.
QWidget* findVisibleTextContaining(const QWidget* root, const QString& text);
// The visible widgets under `root` whose class name contains `part` (in creation order).
QList<QWidget*> findVisibleByClass(const QWidget* root, const QString& part);

// Drops `paths` on the first visible widget under `root` that takes drops, as a file manager would.
bool dropFiles(QWidget* root, const QStringList& paths);

// The share of pixels within `area` brighter than near-black (0..1), sampled every few pixels.
double litShare(const QImage& image, const QRect& area);
// The share of sampled pixels within `area` that differ between two pictures of the same size.
double changedShare(const QImage& a, const QImage& b, const QRect& area);

}  // namespace screen_driver
