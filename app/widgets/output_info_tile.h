#pragma once

#include <functional>

#include <QLabel>
#include <QTextEdit>
#include <QWidget>

#include "theme.h"
#include "widgets/text_style.h"

// A text the user can select and copy (standard text context menu), painted in a colour of the
// current set.
class SelectableLabel : public QLabel {
  Q_OBJECT

 public:
  using ColorOf = std::function<QColor(const Fh&)>;

  SelectableLabel(const QString& text, double fontSize, ColorOf color, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;

 private:
  void applyColors();

  ColorOf _color;
};

// A text the user can select and copy, wrapped at word boundaries or anywhere in a long word
// (paths, codec lists), as high as its lines at the width it is given.
class WrappingSelectableText : public QTextEdit {
  Q_OBJECT

 public:
  using ColorOf = std::function<QColor(const Fh&)>;

  WrappingSelectableText(const QString& text, TextStyle style, ColorOf color, Qt::Alignment alignment = Qt::AlignLeft,
                 QWidget* parent = nullptr);

  QString text() const { return toPlainText(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;

 private:
  void applyColors();

  ColorOf _color;
  Qt::Alignment _alignment;
};

// One label and value row of the media information panel, top-aligned: the label in `text` at
// 12, the value in the secondary text colour at 12, right-aligned in the remaining width; both
// selectable.
class OutputInfoTile : public QWidget {
  Q_OBJECT

 public:
  OutputInfoTile(const QString& label, const QString& value, QWidget* parent = nullptr);

  QString label() const { return _label->text(); }
  QString value() const { return _value->text(); }

 private:
  SelectableLabel* _label;
  WrappingSelectableText* _value;
};
