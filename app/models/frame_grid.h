#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <QString>

class MediaInformation;

// The frames of a constant-rate video against the whole milliseconds the playground keeps its
// times in. Frame k starts at k / rate seconds; its span in whole milliseconds runs from the
// millisecond its start falls in (truncated) to the one the next frame's start falls in. At any
// rate below 1000 frames a second every frame owns at least one millisecond, so a whole
// millisecond names one frame exactly: a step's position truncated to milliseconds names the
// frame stepped to, and a cut or trim stored at a frame's first millisecond puts that frame after
// the cut and the one before it ahead of it.
//
// A clip from millisecond b to e holds the frames whose start lies at or after b and before e,
// that is the frames whose first millisecond lies in [b, e).
class FrameGrid {
 public:
  using Duration = std::chrono::microseconds;

  // "N" or "N/D" with whole numbers, from 1 to 240 frames a second; none otherwise.
  static std::optional<FrameGrid> fromRate(const QString& text);
  // The first video stream's average rate, else its base rate; none when neither is usable.
  static std::optional<FrameGrid> of(const MediaInformation& info);

  // "30", "30000/1001": as ffmpeg's fps filter takes it.
  QString rateText() const;
  // Where frame k starts, to the microsecond (rounded down).
  Duration start(std::int64_t frame) const;
  // The whole millisecond frame k starts in.
  std::int64_t startMs(std::int64_t frame) const;
  // Half the length of a frame.
  Duration halfFrame() const;
  // The frame whose span holds millisecond `ms` (0 before the first frame).
  std::int64_t frameAt(std::int64_t ms) const;
  // The first frame that starts at or after millisecond `ms`.
  std::int64_t firstFrameFrom(std::int64_t ms) const;
  // The frame whose start lies nearest to `time` (halves to the later one); 0 before the first.
  std::int64_t nearestFrame(Duration time) const;

  // The frames of a clip from `beginMs` to `endMs`: first to last inclusive, none when the range
  // holds no frame's start.
  struct Frames {
    std::int64_t first = 0;
    std::int64_t last = 0;
  };
  std::optional<Frames> framesOf(std::int64_t beginMs, std::int64_t endMs) const;

  bool operator==(const FrameGrid&) const = default;

 private:
  FrameGrid(std::int64_t num, std::int64_t den) : _num(num), _den(den) {}

  std::int64_t _num;  // frames ...
  std::int64_t _den;  // ... per this many seconds
};
