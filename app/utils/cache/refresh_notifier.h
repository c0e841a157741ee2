#pragma once

#include <QObject>

// A change-notifying whole number. Each change means: the history has new rows.
class RefreshNotifier : public QObject {
  Q_OBJECT

 public:
  int value() const { return _value; }
  // Notifies the listeners when `value` differs from the current one.
  void setValue(int value);

 signals:
  void valueChanged(int value);

 private:
  int _value = 0;
};
