#pragma once

#include <functional>

#include <QString>
#include <QWidget>

#include "models/task_enums.h"

class MyPopupMenuButton;
class TextLabel;

// The tool filter of the outputs page: a small bordered face with the current origin's label;
// a press opens the app's popup menu with every origin, the current one marked. The owner keeps
// the value and hands it back with setValue.
class TaskFromPopup : public QWidget {
  Q_OBJECT

 public:
  TaskFromPopup(TaskFrom value, std::function<void(TaskFrom)> onChanged, QWidget* parent = nullptr);

  // "videoFlipRotate" -> "Video Flip Rotate": split before each capital, each word capitalised.
  static QString labelOf(TaskFrom value);

  TaskFrom value() const { return _value; }
  void setValue(TaskFrom value);
  QString faceText() const;
  MyPopupMenuButton* button() const { return _button; }

  // Opens the menu; what the button does on a press.
  void openMenu();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TaskFrom _value;
  std::function<void(TaskFrom)> _onChanged;
  TextLabel* _label;
  MyPopupMenuButton* _button;
};
