#pragma once

#include <functional>

#include <QWidget>

// A clickable card of the shell's pages that keeps its own hover flag: false at first, true
// while the pointer is over it; each change redraws this card alone. A click anywhere on it
// calls onTap.
class HoverArea : public QWidget {
  Q_OBJECT

 public:
  explicit HoverArea(std::function<void()> onTap, QWidget* parent = nullptr);

  bool isHovered() const { return _hovered; }

 protected:
  // Called after the flag changed, before the redraw.
  virtual void hoverChanged() {}

  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void setHovered(bool hovered);

  std::function<void()> _onTap;
  bool _hovered = false;
  bool _pressed = false;
};
