#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <QMetaType>
#include <QString>

// One progress sample of a running external program. A parser fills a fresh sample; once it
// has been handed on nothing changes it, and it crosses threads as a copy.
class Statistics {
 public:
  std::int64_t frame = 0;
  double fps = 0.0;
  double quality = 0.0;
  std::int64_t size = 0;
  double time = 0.0;
  double bitrate = 0.0;
  double speed = 0.0;
  std::chrono::microseconds outTime{0};
  // Not bounded to 100: an output that runs past its expected duration goes beyond.
  double percentage = 0.0;

  static Statistics getDefault();

  // The same sample with `percentage` replaced when one is given.
  Statistics copyWith(std::optional<double> percentage = std::nullopt) const;

  // "Percentage: " and the percentage, always with a decimal point (100 gives 100.0).
  QString toString() const;

  bool operator==(const Statistics& other) const = default;
};

Q_DECLARE_METATYPE(Statistics)
