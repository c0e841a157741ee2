#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "utils/value_tables.h"

class MyPopupMenuButton;
class MyPopupMenuEntry;
class OptionMenuFace;

// An option menu over a table of values (codec, container, resolution, quality, ...): the
// face shows the current choice in a box (OptionMenuFace); the menu lists the rows, the row
// of the current value on the accent, every row shown whole (the menu grows past its usual
// width rather than cut a name or a subtitle). Only a row that can be chosen reaches
// `onChanged`, with its value.
class ValueMenu : public QWidget {
  Q_OBJECT

 public:
  struct Row {
    QString value{};
    QString name{};
    QString subtitle{};      // empty: a one-line row
    bool enabled = true;     // drawn at half opacity and not chosen otherwise
    bool secondary = false;  // a one-line row's name in the secondary text colour
  };

  struct Params {
    QString value{};
    QString faceText{};
    // The face's text for another value (setValue); none: the value itself.
    std::function<QString(const QString&)> faceTextOf{};
    QList<Row> rows{};
    std::function<void(const QString&)> onChanged{};
    bool compact = false;
    double faceSize = 14;  // the face's text when not compact (12 when compact)
    // A two-line row's name and subtitle; a one-line row's name is always 13.
    double nameSize = 13;
    double subtitleSize = 11;
  };

  // One row per entry of `table`, in table order.
  template <class Entry, class ToRow>
  static QList<Row> rowsOf(const ValueTable<Entry>& table, ToRow toRow) {
    QList<Row> rows;
    for (const auto& [key, entry] : table) rows << toRow(key, entry);
    return rows;
  }

  explicit ValueMenu(Params params, QWidget* parent = nullptr);

  QString faceText() const;
  MyPopupMenuButton* button() const { return _button; }
  // The entries the menu opens with now.
  QList<MyPopupMenuEntry*> buildEntries() const;
  // What the menu does with a chosen row; a value it cannot choose changes nothing.
  void select(const QVariant& value);
  // The owner's value now: the face and the menu's current row show it.
  void setValue(const QString& value);
  const QString& value() const { return _params.value; }
  // The rows the menu opens with from now on (another container's codecs, say).
  void setRows(QList<Row> rows);

 private:
  Params _params;
  OptionMenuFace* _face;
  MyPopupMenuButton* _button;
};
