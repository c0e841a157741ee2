#pragma once

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QObject>

namespace test_support {

// Counts the widgets made (given a parent) while it lives.
class WidgetsMade : public QObject {
 public:
  WidgetsMade() { qApp->installEventFilter(this); }
  ~WidgetsMade() override { qApp->removeEventFilter(this); }
  int count() const { return _count; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType()) ++_count;
    return false;
  }

 private:
  int _count = 0;
};

}  // namespace test_support
