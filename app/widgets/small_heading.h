#pragma once

#include "widgets/text_label.h"

// A secondary heading: `text` at 80 %, regular weight, letter spacing -0.2.
class SmallHeading : public TextLabel {
  Q_OBJECT

 public:
  SmallHeading(const QString& label, QMargins inset, double fontSize, QWidget* parent = nullptr);
};
