#pragma once

#include <functional>
#include <optional>

#include <QWidget>

// The input tile's checkbox: an 18 box centred in 24 by 24 with squircle corners of radius 10;
// unticked, a 2-wide outline in the secondary text colour at 60 %; ticked, the accent fill with a
// white tick. A click reports the new value.
class SquircleCheckbox : public QWidget {
  Q_OBJECT

 public:
  SquircleCheckbox(bool value, std::function<void(std::optional<bool>)> onChanged, QWidget* parent = nullptr);

  bool value() const { return _value; }
  void setValue(bool value);
  // The outline colour while unticked.
  QColor uncheckedColor() const;

  QSize sizeHint() const override { return QSize(24, 24); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool _value;
  std::function<void(std::optional<bool>)> _onChanged;
  bool _pressed = false;
};
