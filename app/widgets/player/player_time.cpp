/*
 * Converts between seconds and whole microseconds, and writes the latter as text.
 */
#include "widgets/player/player_time.h"

#include <cmath>

namespace PlayerTime {

PlayerDuration fromSeconds(double seconds) {
  // NaN, infinities and negatives become 0; 1.5 gives 1500000 microseconds.
  if (!std::isfinite(seconds) || seconds <= 0) return PlayerDuration(0);
  return PlayerDuration(std::llround(seconds * 1e6));
}

double toSeconds(PlayerDuration duration) { return double(duration.count()) / 1e6; }

QString argument(PlayerDuration duration) { return QString::number(toSeconds(duration), 'f', 6); }

}  // namespace PlayerTime
