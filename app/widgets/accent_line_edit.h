#pragma once

#include <QLineEdit>

class QTimer;

// A frameless, transparent line edit whose text cursor and selection are in the accent colour
// (the toolkit draws its cursor in the text colour).
class AccentLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit AccentLineEdit(QWidget* parent = nullptr);

  // A click selects the whole text.
  void setSelectAllOnClick(bool on) { _selectAllOnClick = on; }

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
