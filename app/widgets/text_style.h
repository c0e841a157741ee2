#pragma once

#include <optional>

#include <QFont>

// Size, weight and spacing of a text; sizes are logical pixels. The family is the application's
// default sans.
struct TextStyle {
  double fontSize = 14;
  int weight = 400;
  double letterSpacing = 0;
  // Line height as a multiple of the font size; the font's own when absent.
  std::optional<double> height;

  QFont font() const;
  // The line box height this style takes.
  double lineHeight() const;
};
