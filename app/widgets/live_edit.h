#pragma once

class QWidget;

// A change typed into a field. While a field hands on what is typed (or the number a leave or a
// drag settles on), the views the change reaches keep their widgets and take the new values in
// place: the field being typed in, and whatever is under the pointer, stay where they are.
namespace LiveEdit {

// Marks a field's change for as long as it lives.
class Scope {
 public:
  Scope();
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

// Whether a field's change is being handed on.
bool active();

// Whether `fresh` is built like `shown`: widget for widget, the same classes and object names
// (windows of their own, such as open menus, left out).
bool sameShape(const QWidget* shown, const QWidget* fresh);

// Gives the number fields, text fields and labels of `shown` the values at their places in
// `fresh`, built alike (sameShape holds). The focus, a text being typed and all else stay.
void takeValues(QWidget* shown, const QWidget* fresh);

// Both: false, with nothing changed, when `fresh` is not built like `shown`.
bool refresh(QWidget* shown, const QWidget* fresh);

}  // namespace LiveEdit
