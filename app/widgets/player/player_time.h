#pragma once

#include <QString>

#include "widgets/player/player_types.h"

// Conversions between libmpv's seconds and our microseconds.
namespace PlayerTime {

PlayerDuration fromSeconds(double seconds);
double toSeconds(PlayerDuration duration);
// Seconds as libmpv's commands take them ("12.345678").
QString argument(PlayerDuration duration);

}  // namespace PlayerTime
