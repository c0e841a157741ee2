#pragma once

#include <functional>

#include <QWidget>

#include "theme.h"
#include "widgets/icons.h"

// One icon glyph in a square box of its size, coloured from the current colour set.
class IconView : public QWidget {
  Q_OBJECT

 public:
  using ColorOf = std::function<QColor(const Fh&)>;

  IconView(Icon icon, double size, ColorOf color, QWidget* parent = nullptr);

  Icon icon() const { return _icon; }
  void setIcon(Icon icon);
  void setColor(ColorOf color);
  QColor color() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Icon _icon;
  double _size;
  ColorOf _color;
};
