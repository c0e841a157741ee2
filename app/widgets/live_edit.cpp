/*
 * Refreshes a shown widget tree in place from a freshly built one. refresh() first compares the
 * two trees part by part, then copies values between parts at the same index; both steps rely on
 * liveEditParts() listing like trees in the same order. Separately, a depth counter shared by all
 * Scope objects answers active().
 */
#include "widgets/live_edit.h"

#include <QList>
#include <QWidget>

#include "widgets/my_text_field.h"
#include "widgets/numeric_text_field.h"
#include "widgets/text_label.h"

namespace {

// A count and not a flag, so that scopes can nest: with two alive it is 2, and the end of the
// inner one leaves 1, still active.
int liveEditDepth = 0;

// `root` and the widgets inside it, depth first in the order they were made and laid out.
QList<QWidget*> liveEditParts(const QWidget* root) {
  QList<QWidget*> parts{const_cast<QWidget*>(root)};
  for (QWidget* part : root->findChildren<QWidget*>()) {
    if (!part->isWindow()) parts << part;
  }
  return parts;
}

}  // namespace

namespace LiveEdit {

Scope::Scope() { ++liveEditDepth; }

Scope::~Scope() { --liveEditDepth; }

bool active() { return liveEditDepth > 0; }

bool sameShape(const QWidget* shown, const QWidget* fresh) {
  if (!shown || !fresh) return false;
  const QList<QWidget*> a = liveEditParts(shown);
  const QList<QWidget*> b = liveEditParts(fresh);
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (a[i]->metaObject() != b[i]->metaObject() || a[i]->objectName() != b[i]->objectName()) return false;
  }
  return true;
}

void takeValues(QWidget* shown, const QWidget* fresh) {
  const QList<QWidget*> a = liveEditParts(shown);
  const QList<QWidget*> b = liveEditParts(fresh);
  for (qsizetype i = 0; i < a.size() && i < b.size(); ++i) {
    if (auto* number = qobject_cast<NumericTextField*>(a[i])) {
      // The casts of `b[i]` are unchecked: they hold because sameShape() found the same
      // meta-object at each index, so it has to come first.
      number->setValue(static_cast<const NumericTextField*>(b[i])->value());
    } else if (auto* text = qobject_cast<MyTextField*>(a[i])) {
      text->setValue(static_cast<const MyTextField*>(b[i])->value());
    } else if (auto* label = qobject_cast<TextLabel*>(a[i])) {
      const QString& now = static_cast<const TextLabel*>(b[i])->label();
      if (label->label() != now) label->setLabel(now);
    }
  }
}

bool refresh(QWidget* shown, const QWidget* fresh) {
  if (!sameShape(shown, fresh)) return false;
  takeValues(shown, fresh);
  return true;
}

}  // namespace LiveEdit
