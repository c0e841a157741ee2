/*
 * Drives a window as a user would and reads back what the screen shows. Pictures are taken from
 * the screen and clicks and keys go through the native window, so a widget lying over another one
 * counts in both; dropFiles instead sends its events straight to a widget. The finders walk the
 * widget tree, matching by textOf or by class name, and click turns a found widget into a point of
 * its window with rectInWindow. The input functions do not wait for what they set off, so a caller
 * follows them with waitForStillScreen or a wait of its own.
 */
#include "support/screen_driver.h"

#include <algorithm>
#include <cstdlib>

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include "support/wait.h"
#include "widgets/input_tile_parts.h"
#include "widgets/my_back_button.h"
#include "widgets/text_label.h"

namespace screen_driver {

bool onXServer() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

QImage grabFromScreen(QWidget* window) {
  QWidget* top = window->window();
  QScreen* screen = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
  const QPoint origin = top->mapToGlobal(QPoint(0, 0));
  // The root window, not the window itself: whatever lies over it on the screen is seen as well.
  return screen->grabWindow(0, origin.x(), origin.y(), top->width(), top->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The result is in the top-level window's coordinates, the ones clickAt takes.
QRect rectInWindow(const QWidget* widget) {
  return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

namespace {

// The window as the screen shows it, with what moves by itself for as long as it is shown blanked:
// video surfaces, and the home page's demo animations (they loop while the page is up, so a wait
// that saw them would always last its whole limit).
QImage stillPart(QWidget* window) {
  QImage image = grabFromScreen(window);
  QPainter painter(&image);
  for (const QWidget* widget : window->window()->findChildren<QWidget*>()) {
    // Matching by class name covers subclasses too and needs no header of either class.
    if ((widget->inherits("QOpenGLWidget") || widget->inherits("DemoAnimation")) && widget->isVisible())
      painter.fillRect(rectInWindow(widget), Qt::black);
  }
  return image;
}

}  // namespace

// Still means four equal pictures in a row: the count goes 1, 2, 3, and one differing picture sets
// it back to 0. When the limit passes first, the function returns all the same and does not tell
// the caller.
void waitForStillScreen(QWidget* window, int timeoutMs) {
  QImage last = stillPart(window);
  int still = 0;
  test_support::waitUntil(
      [&] {
        test_support::spin(60);
        const QImage now = stillPart(window);
        still = now == last ? still + 1 : 0;
        last = now;
        return still >= 3;
      },
      timeoutMs);
}

namespace {

// Xvfb has no window manager: a window that was resized or shown again is not given the focus
// back, as a desktop would do for the window the user works in. Input goes to the active window.
void makeActive(QWidget* window) {
  QWidget* top = window->window();
  if (QApplication::activeWindow() == top) return;
  top->activateWindow();
  // A window that stays inactive only gives a warning; the input is sent anyway.
  if (!QTest::qWaitForWindowActive(top, 3000)) qWarning("the window did not become active");
}

}  // namespace

void clickAt(QWidget* window, QPoint at) {
  makeActive(window);
  QWindow* native = window->window()->windowHandle();
  // The pointer moves there first, so that the widget is hovered before it is pressed, as with a
  // real mouse.
  QTest::mouseMove(native, at);
  QTest::mouseClick(native, Qt::LeftButton, Qt::NoModifier, at);
}

// Only the middle point counts: if something else covers it, that receives the click.
void click(QWidget* widget) { clickAt(widget->window(), rectInWindow(widget).center()); }

void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  makeActive(window);
  QTest::keyClick(window->window()->windowHandle(), key, modifiers);
}

void typeText(QWidget* window, const QString& text) {
  makeActive(window);
  QWindow* native = window->window()->windowHandle();
  for (const QChar c : text) {
    // Each character travels as text with an unknown key code, so a handler that looks at key
    // codes will not recognise it. Shortcuts and special keys belong to pressKey.
    QTest::sendKeyEvent(QTest::KeyAction::Click, native, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

QString textOf(const QWidget* widget) {
  QString text;
  if (const auto* label = qobject_cast<const QLabel*>(widget))
    text = label->text();
  else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
    text = button->text();
  else if (const auto* line = qobject_cast<const QLineEdit*>(widget))
    text = line->text();
  else if (const auto* textLabel = qobject_cast<const TextLabel*>(widget))
    text = textLabel->label();
  else if (const auto* chip = qobject_cast<const TileChip*>(widget))
    text = chip->label();
  else if (const auto* name = qobject_cast<const FileNameText*>(widget))
    text = name->text();
  else if (const auto* back = qobject_cast<const MyBackButton*>(widget))
    text = back->label();
  // The tool tip stands in for missing text, so a button that shows only an icon can be found by
  // its tip.
  return text.isEmpty() ? widget->toolTip() : text;
}

namespace {

// A widget can be visible to Qt and still have no pixel showing, for instance when it is scrolled
// out of its parent's area; its visible region is then empty.
bool shownOnScreen(const QWidget* widget) { return widget->isVisible() && !widget->visibleRegion().isEmpty(); }

}  // namespace

QList<QWidget*> findVisibleText(const QWidget* root, const QString& text) {
  QList<QWidget*> found;
  const QList<QWidget*> all = root->findChildren<QWidget*>();
  // findChildren lists a parent before its children and siblings from bottom to top. Walking
  // backwards puts inner and upper widgets first, which matters to callers that take the first
  // match. The root itself is not searched.
  for (auto it = all.crbegin(); it != all.crend(); ++it) {
    if (shownOnScreen(*it) && textOf(*it) == text) found << *it;
  }
  return found;
}

QWidget* findVisibleTextContaining(const QWidget* root, const QString& text) {
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    // Unlike findVisibleText, this accepts a widget with no pixel showing, ignores case, and
    // returns the outer match before the inner one.
    if (widget->isVisible() && textOf(widget).contains(text, Qt::CaseInsensitive)) return widget;
  }
  return nullptr;
}

QList<QWidget*> findVisibleByClass(const QWidget* root, const QString& part) {
  QList<QWidget*> found;
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    // The part may sit anywhere in the class name, namespace included: "Tile" also finds TileChip.
    // A caller that needs the exact class has to filter the result, as the drive hook does.
    if (shownOnScreen(widget) && QString::fromLatin1(widget->metaObject()->className()).contains(part)) {
      found << widget;
    }
  }
  return found;
}

bool dropFiles(QWidget* root, const QStringList& paths) {
  QWidget* target = nullptr;
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    // The first match in tree order wins, so an outer drop area is chosen before one nested in it.
    if (widget->acceptDrops() && shownOnScreen(widget)) {
      target = widget;
      break;
    }
  }
  if (!target) return false;
  // sendEvent returns only after the event is handled, so the data can live on the stack for all
  // three events.
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data.setUrls(urls);
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &move);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  // True means that the events were delivered; whether the target accepted them is not looked at.
  return true;
}

double litShare(const QImage& image, const QRect& area) {
  // Clipping keeps pixel() within the image. An area wholly outside it leaves no samples, and the
  // share is then 0.
  const QRect inside = area.intersected(image.rect());
  int lit = 0;
  int all = 0;
  // Every third pixel in both directions is enough for a share: a 30 by 30 area gives 100 samples,
  // and 25 of them with a gray above 40 give 0.25.
  for (int y = inside.top(); y <= inside.bottom(); y += 3) {
    for (int x = inside.left(); x <= inside.right(); x += 3) {
      ++all;
      if (qGray(image.pixel(x, y)) > 40) ++lit;
    }
  }
  return all == 0 ? 0.0 : static_cast<double>(lit) / all;
}

double changedShare(const QImage& a, const QImage& b, const QRect& area) {
  const QRect inside = area.intersected(a.rect()).intersected(b.rect());
  int changed = 0;
  int all = 0;
  for (int y = inside.top(); y <= inside.bottom(); y += 2) {
    for (int x = inside.left(); x <= inside.right(); x += 2) {
      ++all;
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      // The channel differences are summed, and small shifts do not count: 10 in each channel
      // makes 30 and is unchanged, while 11, 10 and 10 make 31 and is changed.
      if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 30) ++changed;
    }
  }
  return all == 0 ? 0.0 : static_cast<double>(changed) / all;
}

}  // namespace screen_driver
