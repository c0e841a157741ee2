#pragma once

#include <QLineEdit>

class QTimer;
class Fh;

// A frameless, transparent line edit whose text cursor and selection are in the accent colour
// (the toolkit draws its cursor in the text colour).
class AccentLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit AccentLineEdit(QWidget* parent = nullptr);

  // A click selects the whole text.
  void setSelectAllOnClick(bool on) { _selectAllOnClick = on; }

  // The width the line edit needs to show `text` whole in its font, without scrolling it.
  int widthToShow(const QString& text) const;

  // The text colours of a field in the colour set.
  void applyFieldColors(const Fh& set);
  // The rounded box a field draws around its line edit: the surface colour, the outline inside
  // the box, thicker and in the accent colour while the line edit has the focus.
  static void paintFieldBox(QWidget* field, bool focused, double radius);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void restartBlink();

  QTimer* _blink;
  bool _cursorOn = true;
  bool _selectAllOnClick = false;
  bool _clickPending = false;
  QPoint _pressPosition;
};
