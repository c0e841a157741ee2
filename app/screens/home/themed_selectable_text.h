#pragma once

#include <functional>

#include <QLabel>

#include "theme.h"
#include "widgets/text_style.h"

// A text the user can select with the pointer (addresses, commands), in one style and a colour
// of the current colour set that follows theme changes.
class ThemedSelectableText : public QLabel {
  Q_OBJECT

 public:
  using ColorOf = std::function<QColor(const Fh&)>;

  ThemedSelectableText(const QString& text, TextStyle style, ColorOf color, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;

 private:
  void applyColor();

  ColorOf _color;
};
