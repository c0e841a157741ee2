#pragma once

#include <optional>

#include "widgets/text_label.h"

// The label in front of an option ("Quality:", "Format:"): `text` at 70 %. Without `style`,
// medium weight with letter spacing -0.2 at `fontSize`; with `style`, that style in the same
// colour.
class SubTitleText : public TextLabel {
  Q_OBJECT

 public:
  SubTitleText(const QString& label, QMargins inset = {}, double fontSize = 14,
               std::optional<TextStyle> style = std::nullopt, QWidget* parent = nullptr);
};
