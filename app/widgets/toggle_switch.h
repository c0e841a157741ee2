#pragma once

#include <functional>

#include <QWidget>

#include "theme.h"

class QVariantAnimation;

// An on/off switch drawn to fit its width: a pill track in `activeColor` when on and `border`
// when off, with a white knob that slides between the ends.
class ToggleSwitch : public QWidget {
  Q_OBJECT

 public:
  ToggleSwitch(bool value, std::function<void(bool)> onChanged, double width,
               ThemedColor activeColor = QColor::fromRgba(kAccentColor), QWidget* parent = nullptr);

  bool value() const { return _value; }
  // The parent's new value; calls nothing.
  void setValue(bool value);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void toggle();
  void animateTo(bool value);

  bool _value;
  std::function<void(bool)> _onChanged;
  double _width;
  ThemedColor _activeColor;
  double _position;
  QVariantAnimation* _animation;
};
