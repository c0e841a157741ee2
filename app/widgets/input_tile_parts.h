#pragma once

#include <functional>

#include <QString>
#include <QWidget>

#include "widgets/icons.h"

// Small parts of the input tiles.

// A chip of the options strip ("Trim", "Edit"): a 1-wide outline in `border` with squircle
// corners of radius 6, inset 7 by 1, holding an icon of 16, 6 of space and the label at 14
// (letter spacing -0.5), all in the secondary text colour. It takes its own taps.
class TileChip : public QWidget {
  Q_OBJECT

 public:
  TileChip(Icon icon, QString label, std::function<void()> onTap, QWidget* parent = nullptr);

  const QString& label() const { return _label; }
  void click();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Icon _icon;
  QString _label;
  std::function<void()> _onTap;
  bool _pressed = false;
};

// The link "clear Individual options" (shown in capitals) under the options strip: a 1-wide
// outline in `border`, corner radius 4, inset 7 by 2, a close icon of 16, 6 of space and the text
// at 10, in the secondary text colour.
class ClearOptionsLink : public QWidget {
  Q_OBJECT

 public:
  explicit ClearOptionsLink(std::function<void()> onTap, QWidget* parent = nullptr);

  static QString text();
  void click();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> _onTap;
  bool _pressed = false;
};

// A file's name in the `text` colour: at most two lines, the second cut with an ellipsis.
class FileNameText : public QWidget {
  Q_OBJECT

 public:
  explicit FileNameText(QString text, QWidget* parent = nullptr);

  const QString& text() const { return _text; }
  // The lines shown at `width`.
  QStringList linesFor(int width) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _text;
};

// The row of the options strip: a tap on it, outside the controls that take their own taps,
// calls `onToggle`.
class OptionsStripRow : public QWidget {
  Q_OBJECT

 public:
  explicit OptionsStripRow(std::function<void()> onToggle, QWidget* parent = nullptr);

  void toggle();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> _onToggle;
  bool _pressed = false;
};
