#pragma once

#include <functional>

#include <QWidget>

class ToggleSwitch;

// The row "Delete original files" with a switch; stores nothing, hands every change on.
class DeleteOriginalFileSwitch : public QWidget {
  Q_OBJECT

 public:
  DeleteOriginalFileSwitch(bool value, std::function<void(bool)> onChanged, double gapWidth,
                           bool compact, QWidget* parent = nullptr);

  ToggleSwitch* toggle() const { return _switch; }
  void setValue(bool value);

 private:
  ToggleSwitch* _switch;
};
