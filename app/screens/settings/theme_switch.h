#pragma once

#include <functional>

#include <QWidget>

// The theme's switch: a grey pill with a knob that is black while the switch is on (dark) and
// white while it is off (light). A click or Space hands the new value to `onChanged`; the
// shown value changes only through setValue, so it always follows the stored setting.
class ThemeSwitch : public QWidget {
  Q_OBJECT

 public:
  ThemeSwitch(bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);

  bool value() const { return _value; }
  void setValue(bool value);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void request();

  bool _value;
  std::function<void(bool)> _onChanged;
};
