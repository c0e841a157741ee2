#pragma once

#include <chrono>

#include <QString>

// How every view writes a trim: the editors' fields and length, the rows' range and length.
namespace TrimTimes {

// The start and the end each to the nearest whole second (halves up), and the length as the one
// between those two, so that the three always add up (0 to 2.56 s reads 00:00, 00:03 and 00:03).
// A part set by the handles a few thousandths short of a whole second reads as that second.
struct Shown {
  QString start;
  QString end;
  QString length;
};
Shown shown(std::chrono::microseconds start, std::chrono::microseconds end);

}  // namespace TrimTimes
