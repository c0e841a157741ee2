#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QWidget>

class MyPopupMenuButton;
class MyPopupMenuEntry;

// The output-folder chooser: a chip showing the folder's name (or one of the texts "Default",
// "Same as input", "Same as first input") that opens a menu of "Default" (only while a default
// output folder is set), "Same as input" (or "Same as first input") and "Pick directory".
// It stores nothing: the page keeps the value and passes it back in.
class PickDirectory : public QWidget {
  Q_OBJECT

 public:
  PickDirectory(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                double maxWidth, bool firstInput, QWidget* parent = nullptr);

  // What the chip shows for `value`: the last component of a path, or the fixed text itself.
  static QString displayText(const QString& value);

  void setValue(const QString& value);
  const QString& value() const { return _value; }
  MyPopupMenuButton* button() const { return _button; }
  // The entries the menu opens with now.
  QList<MyPopupMenuEntry*> buildEntries() const;

 private:
  void choose(const QString& choice);

  QString _value;
  std::function<void(const QString&)> _onChanged;
  bool _compact;
  bool _firstInput;
  MyPopupMenuButton* _button;
  class PickDirectoryChip* _chip;
};
