#include "widgets/focus_carry.h"

#include <utility>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QMouseEvent>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace {

// One step down from a widget to its child: the child's class and object name, and how many
// siblings of that class and name come before it.
struct CarryStep {
  const QMetaObject* type;
  QString name;
  int index;
};

bool carrySameKind(const QWidget* a, const QMetaObject* type, const QString& name) {
  return a->metaObject() == type && a->objectName() == name;
}

QList<CarryStep> carryPathTo(const QWidget* widget, const QWidget* root) {
  QList<CarryStep> path;
  for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
    const QWidget* parent = w->parentWidget();
    if (!parent) return {};
    int index = 0;
    for (const QObject* sibling : parent->children()) {
      if (sibling == w) break;
      const auto* other = qobject_cast<const QWidget*>(sibling);
      if (other && carrySameKind(other, w->metaObject(), w->objectName())) ++index;
    }
    path.prepend(CarryStep{w->metaObject(), w->objectName(), index});
  }
  return path;
}

QWidget* carryFollow(QWidget* root, const QList<CarryStep>& path) {
  QWidget* at = root;
  for (const CarryStep& step : path) {
    QWidget* next = nullptr;
    int seen = 0;
    for (QObject* child : at->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      if (!w || !carrySameKind(w, step.type, step.name)) continue;
      if (seen++ == step.index) {
        next = w;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
  }
  return at;
}

// Keeps a widget of a view that is being replaced from learning that the focus left it.
class CarryFocusOutSwallower : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::FocusOut; }
};

// What was typed, and where the cursor and the selection were.
void carryLine(const QLineEdit* from, QLineEdit* to) {
  if (from->isModified() && from->text() != to->text()) {
    to->setText(from->text());
    to->setModified(true);
  }
  if (to->text() != from->text()) {
    // The view shows another value there now (a side coupled to the one just committed).
    if (from->hasSelectedText() && from->selectedText() == from->text()) {
      to->selectAll();
    } else {
      to->end(false);
    }
    return;
  }
  if (!from->hasSelectedText()) {
    to->setCursorPosition(from->cursorPosition());
    return;
  }
  const int start = from->selectionStart();
  const int length = from->selectionLength();
  // The cursor stays at the end it was at.
  if (from->cursorPosition() == start) {
    to->setSelection(start + length, -length);
  } else {
    to->setSelection(start, length);
  }
}

// Waits for the mouse buttons to be released, then runs its task once.
class CarryReleaseWaiter : public QObject {
 public:
  CarryReleaseWaiter(QObject* context, std::function<void()> run) : QObject(context), _run(std::move(run)) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (_done || event->type() != QEvent::MouseButtonRelease) return false;
    if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) return false;
    _done = true;
    qApp->removeEventFilter(this);
    // After the release itself has been handled.
    QTimer::singleShot(0, parent(), std::move(_run));
    deleteLater();
    return false;
  }

 private:
  std::function<void()> _run;
  bool _done = false;
};

}  // namespace

namespace FocusCarry {

bool holdsFocus(const QWidget* root) {
  const QWidget* focus = QApplication::focusWidget();
  return root && focus && (focus == root || root->isAncestorOf(focus));
}

bool carry(QWidget* from, QWidget* to) {
  QWidget* focus = QApplication::focusWidget();
  if (!to || !holdsFocus(from) || focus == from) return false;
  QWidget* target = carryFollow(to, carryPathTo(focus, from));
  if (!target || target->focusPolicy() == Qt::NoFocus) return false;
  const auto* oldLine = qobject_cast<const QLineEdit*>(focus);
  if (auto* newLine = qobject_cast<QLineEdit*>(target); oldLine && newLine) carryLine(oldLine, newLine);
  focus->installEventFilter(new CarryFocusOutSwallower(focus));
  target->setFocus(Qt::OtherFocusReason);
  return true;
}

void afterInput(QObject* context, std::function<void()> run) {
  QTimer::singleShot(0, context, [context, run = std::move(run)]() mutable {
    if (QGuiApplication::mouseButtons() == Qt::NoButton) {
      run();
    } else {
      new CarryReleaseWaiter(context, std::move(run));
    }
  });
}

}  // namespace FocusCarry
