/*
 * Converts between frame numbers and times using exact integer fractions, so long videos gather no
 * rounding drift. Products are formed in 128 bits before the one division, and the direction of
 * rounding decides which frame owns a boundary.
 */
#include "models/frame_grid.h"

#include <numeric>

#include <QRegularExpression>

#include "utils/task_helper/media_information.h"

namespace {

using Wide = __int128;

// floor(a / b) for b > 0.
std::int64_t floorDiv(Wide a, Wide b) {
  // C++ division truncates toward zero, so a negative inexact quotient is lowered by one: -7 / 2
  // gives -3, corrected to -4.
  Wide q = a / b;
  if (a % b != 0 && a < 0) --q;
  return static_cast<std::int64_t>(q);
}

std::int64_t ceilDiv(Wide a, Wide b) { return -floorDiv(-a, b); }

}  // namespace

std::optional<FrameGrid> FrameGrid::fromRate(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^([1-9][0-9]{0,6})(?:/([1-9][0-9]{0,6}))?$"));
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  std::int64_t num = match.captured(1).toLongLong();
  std::int64_t den = match.captured(2).isEmpty() ? 1 : match.captured(2).toLongLong();
  // The pattern admits no zero, so `den` is at least 1. Multiplying out checks the range without
  // fractions.
  if (num < den || num > 240 * den) return std::nullopt;
  // Lowest terms make "50/2" and "25" compare equal and print alike.
  const std::int64_t common = std::gcd(num, den);
  num /= common;
  den /= common;
  return FrameGrid(num, den);
}

std::optional<FrameGrid> FrameGrid::of(const MediaInformation& info) {
  const VideoStream* video = info.firstVideoStream();
  if (!video) return std::nullopt;
  // An average rate that fromRate refuses, such as "0/0", falls through to the base rate.
  for (const std::optional<QString>& rate : {video->avg_frame_rate, video->r_frame_rate}) {
    if (!rate) continue;
    if (const std::optional<FrameGrid> grid = fromRate(*rate)) return grid;
  }
  return std::nullopt;
}

QString FrameGrid::rateText() const {
  return _den == 1 ? QString::number(_num) : QStringLiteral("%1/%2").arg(_num).arg(_den);
}

FrameGrid::Duration FrameGrid::start(std::int64_t frame) const {
  return Duration(floorDiv(Wide(frame) * 1000000 * _den, _num));
}

std::int64_t FrameGrid::startMs(std::int64_t frame) const { return floorDiv(Wide(frame) * 1000 * _den, _num); }

FrameGrid::Duration FrameGrid::halfFrame() const { return Duration(floorDiv(Wide(500000) * _den, _num)); }

// At 30 frames a second frame 1 starts at 33.33 ms: for 33 the quotient 1.02 rounds up to 2,
// giving frame 1, while 32 gives frame 0.
std::int64_t FrameGrid::frameAt(std::int64_t ms) const {
  if (ms < 0) return 0;
  // The last frame whose start lies before the end of millisecond `ms`.
  return ceilDiv(Wide(ms + 1) * _num, Wide(1000) * _den) - 1;
}

std::int64_t FrameGrid::firstFrameFrom(std::int64_t ms) const {
  if (ms <= 0) return 0;
  return ceilDiv(Wide(ms) * _num, Wide(1000) * _den);
}

std::int64_t FrameGrid::nearestFrame(Duration time) const {
  if (time.count() <= 0) return 0;
  // Adds half a frame before rounding down.
  return floorDiv(Wide(time.count()) * _num + Wide(500000) * _den, Wide(1000000) * _den);
}

std::optional<FrameGrid::Frames> FrameGrid::framesOf(std::int64_t beginMs, std::int64_t endMs) const {
  if (endMs <= 0 || endMs <= beginMs) return std::nullopt;
  // Taking `endMs - 1` leaves a frame starting in millisecond `endMs` to the next clip. At 30
  // frames a second, 0 to 1000 gives frames 0 to 29, and 1000 onward begins with 30.
  const Frames frames{firstFrameFrom(beginMs), frameAt(endMs - 1)};
  if (frames.first > frames.last) return std::nullopt;
  return frames;
}
