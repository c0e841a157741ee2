/*
 * Decides whether a changed option can be shown by the widgets already there or needs them built
 * anew, and carries the focus over such a rebuild. The values a view was built from are asked
 * first; the bound callbacks run only when those still hold. A FocusKeeper has to be made while
 * the old widgets still hold the focus, and restored once the new ones stand under the same root.
 */
#include "widgets/option_bindings.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include "providers/options_model.h"

void OptionBindings::clear() {
  _reads.clear();
  _bound.clear();
}

void OptionBindings::read(qsizetype field, std::function<bool()> unchanged) {
  _reads.push_back(Read{field, std::move(unchanged)});
}

void OptionBindings::bind(qsizetype field, std::function<void()> show) {
  _bound.push_back(Bound{field, std::move(show)});
}

bool OptionBindings::update(qsizetype field) {
  const bool any = field == OptionsModel::kAnyField;
  for (const Read& read : _reads) {
    // Every read that applies is asked before a control is touched, so on false no show has run. A
    // read noted under kAnyField is asked on each write.
    if ((any || read.field == field || read.field == OptionsModel::kAnyField) && !read.unchanged()) return false;
  }
  // A control may hand on a value of its own as it shows one: work on a copy.
  const std::vector<Bound> bound = _bound;
  for (const Bound& b : bound) {
    if (any || b.field == field || b.field == OptionsModel::kAnyField) b.show();
  }
  return true;
}

namespace {

// Hidden on purpose (the old build); a new widget not shown yet is not.
bool hiddenOnPurpose(const QWidget* widget) {
  return widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// A widget's class, name and place among the shown siblings of its class and name.
QString focusStep(const QWidget* widget, const QList<QWidget*>& exclude) {
  const QWidget* parent = widget->parentWidget();
  int index = 0;
  if (parent) {
    for (const QWidget* sibling : parent->findChildren<QWidget*>(widget->objectName(), Qt::FindDirectChildrenOnly)) {
      if (sibling == widget) break;
      if (sibling->metaObject() == widget->metaObject() && !sibling->isWindow() && !hiddenOnPurpose(sibling) &&
          !exclude.contains(const_cast<QWidget*>(sibling))) {
        // Only siblings ahead of the widget count: the second shown QLineEdit named "width" gives
        // "QLineEdit/width/1".
        ++index;
      }
    }
  }
  return QStringLiteral("%1/%2/%3")
      .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
      .arg(index);
}

}  // namespace

FocusKeeper::FocusKeeper(QWidget* root) : _root(root) {
  QWidget* focus = QApplication::focusWidget();
  if (!root || !focus || !root->isAncestorOf(focus)) return;
  for (QWidget* w = focus; w && w != root; w = w->parentWidget()) _path.prepend(focusStep(w, {}));
  if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
    _lineEdit = true;
    _text = edit->text();
    _cursor = edit->cursorPosition();
    _modified = edit->isModified();
  }
  _kept = true;
}

void FocusKeeper::restore(const QList<QWidget*>& exclude) {
  if (!_kept || !_root) return;
  QWidget* at = _root;
  for (const QString& step : std::as_const(_path)) {
    QWidget* next = nullptr;
    for (QWidget* child : at->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (hiddenOnPurpose(child) || child->isWindow() || exclude.contains(child)) continue;
      // The excluded widgets must not be counted here either, or an old sibling would shift the
      // index and the step would not match.
      if (focusStep(child, exclude) == step) {
        next = child;
        break;
      }
    }
    if (!next) return;
    at = next;
  }
  if (_lineEdit) {
    auto* edit = qobject_cast<QLineEdit*>(at);
    if (!edit) return;
    // setText moves the cursor to the end and clears the modified flag, so both are put back after
    // it. It emits no textEdited, so the text does not count as typed again.
    if (edit->text() != _text) edit->setText(_text);
    edit->setCursorPosition(_cursor);
    edit->setModified(_modified);
  }
  // With this reason a QLineEdit does not select its whole text, as it would on a Tab focus, so
  // the cursor set above stays.
  at->setFocus(Qt::OtherFocusReason);
}
