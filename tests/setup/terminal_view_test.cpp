// The terminal view: cells painted into an image, the size in rows and columns, keys to the
// model, and the secondary click that copies a selection or pastes.

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "widgets/terminal/terminal_model.h"
#include "widgets/terminal/terminal_view.h"

namespace {

// Calls paintTerminal directly on an image filled with opaque black, so whatever the view leaves
// unpainted reads back as black. The image takes the view's current size, so the view has to be
// resized first.
QImage render(const TerminalView& view) {
  QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  view.paintTerminal(painter);
  return image;
}

// Cell sizes can be fractional and toAlignedRect rounds outwards, so neighbouring rectangles may
// share pixels. At a cell width of 8.4, column 1 covers pixels 8 to 16 and column 2 covers 16 to
// 25, which is why the stricter checks trim a pixel from each side.
QRect cellRect(const TerminalView& view, int row, int column) {
  const QSizeF cell = view.cellSize();
  return QRectF(column * cell.width(), row * cell.height(), cell.width(), cell.height()).toAlignedRect();
}

// How many pixels of `rect` are close to `color`.
int pixelsNear(const QImage& image, const QRect& rect, const QColor& color) {
  int count = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QColor p = image.pixelColor(x, y);
      // All three channels must differ by less than 40. For (205, 0, 0) that means red from 166 to
      // 244, with green and blue at most 39.
      if (std::abs(p.red() - color.red()) < 40 && std::abs(p.green() - color.green()) < 40 &&
          std::abs(p.blue() - color.blue()) < 40) {
        ++count;
      }
    }
  }
  return count;
}

// The extra pixel makes up for rounding down. Ten cells of 8.43 come to 84.3, which rounds to 84
// and is too narrow for ten whole columns; 85 is enough.
QSize cells(const TerminalView& view, int columns, int rows) {
  return QSizeF(view.cellSize().width() * columns, view.cellSize().height() * rows).toSize() + QSize(1, 1);
}

// Collects the bytes the model emits through input while `action` runs. The slot writes to a local
// by reference, so the connection has to be cut before returning.
QByteArray viewInputOf(TerminalModel& model, const std::function<void()>& action) {
  QByteArray bytes;
  auto connection = QObject::connect(&model, &TerminalModel::input, [&](const QByteArray& b) { bytes += b; });
  action();
  QObject::disconnect(connection);
  return bytes;
}

TEST(TerminalViewTest, FitsTheModelToItsSizeInRowsAndColumns) {
  TerminalModel model;
  TerminalView view(&model);
  const QSizeF cell = view.cellSize();
  ASSERT_GT(cell.width(), 4);
  ASSERT_GT(cell.height(), 8);
  view.resize(static_cast<int>(cell.width() * 30 + 3), static_cast<int>(cell.height() * 7 + 2));
  view.show();
  QApplication::processEvents();
  EXPECT_EQ(model.columns(), 30);
  EXPECT_EQ(model.rows(), 7);
  EXPECT_EQ(view.gridFor(QSize(1, 1)), QSize(1, 1));
}

TEST(TerminalViewTest, PaintsCellBackgroundsAndTextInTheirColours) {
  TerminalModel model(4, 10);
  TerminalView view(&model);
  view.resize(cells(view, 10, 4));
  // Two blanks on red fill columns 0 and 1. After a reset, four green letters fill columns 2 to 5,
  // so column 3 is text and row 2 stays untouched.
  model.write(QByteArray("\x1b[41m  \x1b[0m\x1b[32mMMMM\x1b[0m"));
  const QImage image = render(view);
  // Red background behind the first two cells; the default background stays transparent
  // (the black underneath shows).
  const QRect first = cellRect(view, 0, 0).adjusted(1, 1, -1, -1);
  EXPECT_GT(pixelsNear(image, first, QColor(205, 0, 0)), first.width() * first.height() * 9 / 10);
  const QRect empty = cellRect(view, 2, 5).adjusted(1, 1, -1, -1);
  EXPECT_EQ(pixelsNear(image, empty, QColor(Qt::black)), empty.width() * empty.height());
  // Green glyphs in the text cells.
  const QRect text = cellRect(view, 0, 3);
  EXPECT_GT(pixelsNear(image, text, QColor(0, 205, 0)), 4);
  EXPECT_EQ(pixelsNear(image, cellRect(view, 2, 5), QColor(0, 205, 0)), 0);
}

TEST(TerminalViewTest, PaintsTheSelection) {
  TerminalModel model(4, 10);
  TerminalView view(&model);
  view.resize(cells(view, 10, 4));
  model.write(QByteArray("abc"));
  view.setSelection({0, 0}, {0, 1});
  const QImage image = render(view);
  const QRect selected = cellRect(view, 0, 0).adjusted(1, 1, -1, -1);
  const QColor fill = image.pixelColor(selected.topLeft());
  EXPECT_GT(fill.blue(), 100);
  EXPECT_EQ(pixelsNear(image, cellRect(view, 0, 2).adjusted(1, 1, -1, -1), fill), 0);
}

TEST(TerminalViewTest, SecondaryClickCopiesTheSelectionOrPastes) {
  TerminalModel model(4, 20);
  TerminalView view(&model);
  view.resize(cells(view, 20, 4));
  view.show();
  model.write(QByteArray("copy me please"));
  // A drag over "copy me".
  const QSizeF cell = view.cellSize();
  // Aims at the middle of a cell: column 6 gives 6.5 cell widths. Dragging from column 0 to 6 must
  // take in both end cells, the seven characters of "copy me".
  const auto at = [&](int column) { return QPoint(static_cast<int>((column + 0.5) * cell.width()), static_cast<int>(cell.height() / 2)); };
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, at(0));
  QTest::mouseMove(&view, at(6));
  QMouseEvent move(QEvent::MouseMove, at(6), view.mapToGlobal(at(6)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &move);
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at(6));
  ASSERT_TRUE(view.hasSelection());
  EXPECT_EQ(view.selectedText(), "copy me");

  QApplication::clipboard()->setText("before");
  // The first click copies, sends nothing to the model and clears the selection. That cleared
  // selection is what makes the same click paste the next time.
  const QByteArray copied = viewInputOf(model, [&] { QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, at(2)); });
  EXPECT_TRUE(copied.isEmpty());
  EXPECT_EQ(QApplication::clipboard()->text(), "copy me");
  EXPECT_FALSE(view.hasSelection());

  QApplication::clipboard()->setText("pasted\nline");
  const QByteArray pasted = viewInputOf(model, [&] { QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, at(2)); });
  EXPECT_EQ(pasted, "pasted\rline");
}

TEST(TerminalViewTest, KeysGoToTheModelTabIncluded) {
  TerminalModel model;
  // Declared after the model, so it is destroyed first and takes the view with it while the model
  // still exists.
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  // Gives Tab another widget to move the focus to, so the test would notice if the view let the
  // key go.
  auto* other = new QLineEdit;
  layout->addWidget(other);
  auto* terminal = new TerminalView(&model);
  layout->addWidget(terminal);
  TerminalView& view = *terminal;
  window.show();
  view.setFocus();
  const QByteArray typed = viewInputOf(model, [&] {
    QTest::keyClicks(&view, "ls");
    QTest::keyClick(&view, Qt::Key_Tab);
    QTest::keyClick(&view, Qt::Key_Return);
  });
  EXPECT_EQ(typed, "ls\t\r");
  // Tab stayed in the terminal.
  EXPECT_EQ(window.focusWidget(), terminal);
}

TEST(TerminalViewTest, TheWheelScrollsThroughKeptLines) {
  TerminalModel model(3, 10);
  TerminalView view(&model);
  view.resize(cells(view, 10, 3));
  for (int i = 1; i <= 10; ++i) model.write(QByteArray("l") + QByteArray::number(i) + "\r\n");
  EXPECT_EQ(view.firstShownLine(), model.scrollbackLines());
  view.setScrollOffset(3);
  EXPECT_EQ(view.firstShownLine(), model.scrollbackLines() - 3);
  view.setScrollOffset(1000);
  EXPECT_EQ(view.firstShownLine(), 0);
  EXPECT_EQ(view.pointAt(QPointF(1, 1)).line, 0);
}

}  // namespace
