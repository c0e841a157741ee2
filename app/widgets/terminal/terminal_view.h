#pragma once

#include <optional>

#include <QFont>
#include <QPointer>
#include <QWidget>

#include "widgets/terminal/terminal_model.h"

// Shows a TerminalModel: its cells in a monospace font on a transparent background, the cursor,
// and a text selection made by dragging. Typed keys go to the model as input; a secondary click
// copies the selection to the clipboard and clears it, or with nothing selected pastes the
// clipboard's text. The model follows the view's size in rows and columns; the wheel scrolls
// through the lines kept above the screen.
class TerminalView : public QWidget {
  Q_OBJECT

 public:
  explicit TerminalView(TerminalModel* model, QWidget* parent = nullptr);

  TerminalModel* model() const { return _model; }
  QSizeF cellSize() const { return _cell; }
  // The rows and columns that fit into `size`.
  QSize gridFor(QSize size) const;

  bool hasSelection() const { return _selection.has_value(); }
  QString selectedText() const;
  void setSelection(TerminalPoint from, TerminalPoint to);
  void clearSelection();

  // Lines scrolled up from the newest ones.
  int scrollOffset() const { return _scrollOffset; }
  void setScrollOffset(int lines);
  // The first model line shown.
  int firstShownLine() const;
  TerminalPoint pointAt(QPointF position) const;

  // Paints the shown lines with the view's top left corner at the origin (also into images).
  void paintTerminal(QPainter& painter) const;

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  struct Range {
    TerminalPoint from;
    TerminalPoint to;
  };

  bool _isSelected(int line, int column) const;
  void _fitModel();

  QPointer<TerminalModel> _model;
  QFont _font;
  QSizeF _cell;
  qreal _ascent = 0;
  std::optional<Range> _selection;
  std::optional<TerminalPoint> _anchor;
  int _scrollOffset = 0;
};
