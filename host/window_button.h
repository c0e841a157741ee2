#pragma once

#include <QAbstractButton>

// One of the window's own close / minimise / zoom buttons: a 12-point disc in its colour, grey
// when disabled, with its symbol while the pointer is over it.
class WindowButton : public QAbstractButton {
  Q_OBJECT

 public:
  enum class Kind { close, minimise, zoom };
  static constexpr int diameter = 12;

  WindowButton(Kind kind, QWidget* parent);

  Kind kind() const { return _kind; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  Kind _kind;
  bool _hovered = false;
};
