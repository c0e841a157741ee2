/*
 * Resolves a ratio name to a positive number, so rows that hold zero, a negative or text give
 * nullopt.
 */
#include "utils/video_ratio.h"

#include "utils/value_tables.h"

std::optional<double> videoRatioNumber(const QString& name) {
  if (name == QLatin1String("Auto")) return 1.0;
  const RatioEntry* row = videoRatioValues().find(name);
  if (!row) return std::nullopt;
  bool ok = false;
  const double value = row->value.toDouble(&ok);
  if (!ok || value <= 0) return std::nullopt;
  return value;
}
