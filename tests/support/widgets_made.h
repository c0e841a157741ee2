#pragma once

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace test_support {

// Counts the widgets made (given a parent) while it lives: anywhere, or under `within` only.
class WidgetsMade : public QObject {
 public:
  explicit WidgetsMade(const QList<QWidget*>& within = {}) {
    for (QWidget* root : within) _within << root;
    qApp->installEventFilter(this);
  }
  ~WidgetsMade() override { qApp->removeEventFilter(this); }
  int count() const { return _count; }
  // Counts anew: what opening a menu or a colour panel made is not the choice's.
  void restart() { _count = 0; }

 protected:
  bool eventFilter(QObject* parent, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType() &&
        counts(parent)) {
      ++_count;
    }
    return false;
  }

 private:
  bool counts(QObject* parent) const {
    if (_within.isEmpty()) return true;
    auto* widget = qobject_cast<QWidget*>(parent);
    for (const QPointer<QWidget>& root : _within) {
      if (root && widget && (root == widget || root->isAncestorOf(widget))) return true;
    }
    return false;
  }

  QList<QPointer<QWidget>> _within;
  int _count = 0;
};

}  // namespace test_support
