#pragma once

#include <optional>

#include <QString>

// The number (width / height) of a ratio of videoRatioValues by its name: 1 for "Auto", which
// keeps the pair as it is; null for a name the table does not hold.
std::optional<double> videoRatioNumber(const QString& name);
