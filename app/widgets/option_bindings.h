#pragma once

#include <functional>
#include <vector>

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QWidget;

// What the rows of one view were built from: the fields its controls show (bound: a change of
// one is handed to them in place) and the fields it only read to decide what to build (a change
// of one is a change of structure: the view is built anew). A field is named by
// OptionsModel::fieldOf; OptionsModel::kAnyField stands for any.
class OptionBindings {
 public:
  void clear();
  // A value the view was built from; `unchanged` answers whether it still is the value read.
  void read(qsizetype field, std::function<bool()> unchanged);
  // A control that shows `field`: `show` hands it the value now stored.
  void bind(qsizetype field, std::function<void()> show);
  // After a write of `field`: false when a value the view was built from changed (the caller
  // builds it anew); otherwise the controls bound to the field show the new value.
  bool update(qsizetype field);
  bool isEmpty() const { return _reads.empty() && _bound.empty(); }

 private:
  struct Read {
    qsizetype field;
    std::function<bool()> unchanged;
  };
  struct Bound {
    qsizetype field;
    std::function<void()> show;
  };
  std::vector<Read> _reads;
  std::vector<Bound> _bound;
};

// The field being typed in across a rebuild of the widgets around it: the focus, the text and
// the cursor go to the field of the same place and name in the new build, when there is one.
class FocusKeeper {
 public:
  // Notes the focus when it is inside `root`.
  explicit FocusKeeper(QWidget* root);
  // Gives the noted focus and text to the same field under `root`'s new build, passing over
  // hidden widgets and those in `exclude` (the old build).
  void restore(const QList<QWidget*>& exclude = {});

 private:
  QPointer<QWidget> _root;
  // Object names and classes from the root down to the focused widget.
  QStringList _path;
  QString _text;
  int _cursor = 0;
  bool _modified = false;
  bool _lineEdit = false;
  bool _kept = false;
};
