#include "utils/task_helper/statistics.h"

#include <cmath>

#include <QLocale>

Statistics Statistics::getDefault() { return Statistics{}; }

Statistics Statistics::copyWith(std::optional<double> newPercentage) const {
  Statistics copy = *this;
  if (newPercentage) copy.percentage = *newPercentage;
  return copy;
}

QString Statistics::toString() const {
  // The shortest text that reads back the same value, with ".0" added when it is whole.
  QString text = QString::number(percentage, 'g', QLocale::FloatingPointShortest);
  if (std::isfinite(percentage) && !text.contains('.') && !text.contains('e')) text += ".0";
  return "Percentage: " + text;
}
