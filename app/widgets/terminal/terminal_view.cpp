/*
 * Paints a terminal model as a grid of cells and turns keys, mouse and wheel into calls on the
 * model or changes to the view's scroll offset and selection. The model's signals schedule
 * repaints, and painting then reads the cells from firstShownLine() onwards. The offset counts
 * lines up from the bottom, while the selection holds model lines, so it stays on its text when
 * the view scrolls. A resize computes a new grid and hands it to the model, whose row and column
 * counts then rule painting and hit testing.
 */
#include "widgets/terminal/terminal_view.h"

#include <algorithm>
#include <cmath>

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "theme.h"

namespace {

constexpr int kFontPixelSize = 12;
constexpr int kWheelLines = 3;

QColor selectionFill() { return withOpacity(QColor::fromRgba(kAccentColor), 0.6); }

}  // namespace

TerminalView::TerminalView(TerminalModel* model, QWidget* parent) : QWidget(parent), _model(model) {
  setObjectName(QStringLiteral("terminalView"));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, true);
  setCursor(Qt::IBeamCursor);
  _font = QFont(QStringLiteral("DejaVu Sans Mono"));
  _font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
  _font.setFixedPitch(true);
  _font.setPixelSize(kFontPixelSize);
  setFont(_font);
  const QFontMetricsF metrics(_font);
  // In a fixed-pitch font one letter's advance serves for every column. The width may stay
  // fractional; the height is rounded up so that rows lie a whole number of pixels apart.
  _cell = QSizeF(metrics.horizontalAdvance(QLatin1Char('M')), std::ceil(metrics.lineSpacing()));
  // Distance from a cell's top to the baseline, with the font's height centred in the cell: an
  // ascent of 11 and a height of 14 in a cell of 15 give 11.5.
  _ascent = metrics.ascent() + (_cell.height() - metrics.height()) / 2;

  if (_model) {
    connect(_model, &TerminalModel::changed, this, qOverload<>(&QWidget::update));
    connect(_model, &TerminalModel::linesDropped, this, [this](int count) {
      if (!_selection) return;
      _selection->from.line -= count;
      _selection->to.line -= count;
      if (_selection->to.line < 0) _selection.reset();
      if (_selection && _selection->from.line < 0) _selection->from = TerminalPoint{0, 0};
    });
  }
}

QSize TerminalView::sizeHint() const {
  return QSize(static_cast<int>(std::ceil(_cell.width() * 80)), static_cast<int>(std::ceil(_cell.height() * 12)));
}

// Counts whole cells only: 100 pixels at 7.2 a column give 13 columns. The result holds columns as
// width and rows as height, each at least 1 even when the margins leave no room.
QSize TerminalView::gridFor(QSize size) const {
  const QMargins margins = contentsMargins();
  const qreal width = size.width() - margins.left() - margins.right();
  const qreal height = size.height() - margins.top() - margins.bottom();
  return QSize(std::max(1, static_cast<int>(std::floor(width / _cell.width()))),
               std::max(1, static_cast<int>(std::floor(height / _cell.height()))));
}

void TerminalView::_fitModel() {
  if (!_model) return;
  const QSize grid = gridFor(size());
  _model->resize(grid.height(), grid.width());
  // The scrollback may have another length after the resize, so the old offset is clamped again.
  setScrollOffset(_scrollOffset);
}

int TerminalView::firstShownLine() const {
  if (!_model) return 0;
  return std::max(0, _model->scrollbackLines() - _scrollOffset);
}

void TerminalView::setScrollOffset(int lines) {
  const int most = _model ? _model->scrollbackLines() : 0;
  const int offset = std::clamp(lines, 0, most);
  if (offset == _scrollOffset) return;
  _scrollOffset = offset;
  update();
}

// Positions outside the grid give the nearest edge cell, so a drag that leaves the view still
// selects up to its border.
TerminalPoint TerminalView::pointAt(QPointF position) const {
  const QMargins margins = contentsMargins();
  const int rows = _model ? _model->rows() : 1;
  const int columns = _model ? _model->columns() : 1;
  const int row = std::clamp(static_cast<int>(std::floor((position.y() - margins.top()) / _cell.height())), 0, rows - 1);
  const int column =
      std::clamp(static_cast<int>(std::floor((position.x() - margins.left()) / _cell.width())), 0, columns - 1);
  return {firstShownLine() + row, column};
}

QString TerminalView::selectedText() const {
  if (!_selection || !_model) return {};
  return _model->text(_selection->from, _selection->to);
}

void TerminalView::setSelection(TerminalPoint from, TerminalPoint to) {
  // _isSelected() and the handling of dropped lines rely on the start not lying after the end, so
  // an upward drag is turned round here.
  if (to < from) std::swap(from, to);
  _selection = Range{from, to};
  update();
}

void TerminalView::clearSelection() {
  _selection.reset();
  // Without an anchor a drag still under way selects nothing more.
  _anchor.reset();
  update();
}

bool TerminalView::_isSelected(int line, int column) const {
  if (!_selection) return false;
  const TerminalPoint point{line, column};
  return !(point < _selection->from) && !(_selection->to < point);
}

void TerminalView::paintTerminal(QPainter& painter) const {
  if (!_model) return;
  const QMargins margins = contentsMargins();
  const int first = firstShownLine();
  const int rows = _model->rows();
  const int columns = _model->columns();
  const TerminalPoint cursor = _model->cursor();
  // The cursor is drawn only while the view stands at the newest lines.
  const bool showCursor = _model->cursorVisible() && _scrollOffset == 0;
  QFont font = _font;

  for (int row = 0; row < rows; ++row) {
    const int line = first + row;
    if (line >= _model->lineCount()) break;
    const qreal y = margins.top() + row * _cell.height();
    for (int column = 0; column < columns; ++column) {
      const TerminalCell cell = _model->cell(line, column);
      const qreal x = margins.left() + column * _cell.width();
      const QRectF box(x, y, _cell.width() * cell.width, _cell.height());
      QColor foreground = cell.foreground;
      QColor background = cell.background;
      // The default background is the view's own, transparent one.
      bool fill = !cell.defaultBackground;
      if (cell.reverse) {
        std::swap(foreground, background);
        // Swapped colours need a fill even over a default background, or the text would be drawn
        // in the background colour with nothing behind it.
        fill = true;
      }
      const bool isCursor = showCursor && cursor.line == line && cursor.column == column;
      // The selection's colours win over the cell's own and over the cursor block.
      if (_isSelected(line, column)) {
        background = selectionFill();
        foreground = QColor(Qt::white);
        fill = true;
      } else if (isCursor && hasFocus()) {
        // The character under the cursor block takes the colour that was behind it. An unfilled
        // cell has only transparency there, so the model's default background stands in.
        const QColor under = fill ? background : _model->defaultBackground();
        background = foreground;
        foreground = under;
        fill = true;
      }
      if (fill) painter.fillRect(box, background);
      if (isCursor && !hasFocus()) {
        painter.setPen(QPen(cell.foreground, 1));
        painter.setBrush(Qt::NoBrush);
        // A pen 1 wide is centred on the edge, so half a pixel inwards keeps the whole stroke
        // within the cell.
        painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
      }
      // Blank cells are left only now, after their background and cursor have been painted.
      if (cell.text.isEmpty() || cell.text == QStringLiteral(" ")) continue;
      if (font.bold() != cell.bold || font.italic() != cell.italic || font.underline() != cell.underline ||
          font.strikeOut() != cell.strike) {
        font.setBold(cell.bold);
        font.setItalic(cell.italic);
        font.setUnderline(cell.underline);
        font.setStrikeOut(cell.strike);
      }
      painter.setFont(font);
      painter.setPen(foreground);
      painter.drawText(QPointF(x, y + _ascent), cell.text);
      // Steps over the right half: a character 2 wide at column 10 moves the loop on to column 12.
      // Painting cell 11 as well could fill over half of the character.
      if (cell.width > 1) column += cell.width - 1;
    }
  }
}

bool TerminalView::event(QEvent* event) {
  // Tab belongs to the program in the terminal, not to the focus chain.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      // Called directly because QWidget::event() would use these keys to move the focus.
      keyPressEvent(key);
      return true;
    }
  }
  return QWidget::event(event);
}

void TerminalView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  paintTerminal(painter);
}

void TerminalView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _fitModel();
}

void TerminalView::keyPressEvent(QKeyEvent* event) {
  if (!_model) return;
  _model->sendKey(event->key(), event->modifiers(), event->text());
  // Typing brings the view back to the newest lines.
  setScrollOffset(0);
  event->accept();
}

void TerminalView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() == Qt::RightButton) {
    if (hasSelection()) {
      QGuiApplication::clipboard()->setText(selectedText());
      clearSelection();
    } else if (_model) {
      _model->paste(QGuiApplication::clipboard()->text());
    }
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton) {
    // A press only sets the anchor and drops the old selection; a new one starts when the pointer
    // reaches another cell.
    _selection.reset();
    _anchor = pointAt(event->position());
    update();
  }
  event->accept();
}

void TerminalView::mouseMoveEvent(QMouseEvent* event) {
  if (!_anchor || !(event->buttons() & Qt::LeftButton)) return;
  const TerminalPoint point = pointAt(event->position());
  // Small movements within the pressed cell select nothing. Once a selection exists, going back to
  // that cell shrinks it to the one cell.
  if (point == *_anchor && !_selection) return;
  setSelection(*_anchor, point);
}

void TerminalView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) _anchor.reset();
}

void TerminalView::wheelEvent(QWheelEvent* event) {
  // Qt reports 120 units for one wheel notch, so 240 scrolls by 6 lines. Positive values go
  // towards older lines.
  const int notches = event->angleDelta().y() / 120;
  if (notches != 0) setScrollOffset(_scrollOffset + notches * kWheelLines);
  event->accept();
}

void TerminalView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The cursor is a block with focus and an outline without, so a change of focus needs a repaint.
  update();
}

void TerminalView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}
