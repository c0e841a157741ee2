#pragma once

#include "widgets/text_label.h"

// A page title: `text`, bold, letter spacing -1 (28 on pages, 24 on the home page).
class Heading : public TextLabel {
  Q_OBJECT

 public:
  Heading(const QString& label, QMargins inset, double fontSize, QWidget* parent = nullptr);
};
