#pragma once

#include <cstdint>

// A closed range of whole numbers.
struct WholeRange {
  int least;
  int most;

  constexpr bool holds(std::int64_t value) const { return value >= least && value <= most; }
  constexpr int clamp(std::int64_t value) const {
    return value < least ? least : value > most ? most : static_cast<int>(value);
  }
};

// The ranges the numeric options hold to: the entry fields bring a typed or dragged number into
// its range, and an options record read back refuses a value outside it.
namespace OptionBounds {

// ImageMagick's -quality scale in percent; 0 there means the coder's default, not the least.
inline constexpr WholeRange kQuality{1, 100};
// The sides of a picture in pixels: the most a JPEG or a GIF can hold.
inline constexpr WholeRange kPictureSide{1, 65535};
// The sides of a video frame in pixels: frames are made even, so at least 2; libx264, the
// encoder of the usual containers, refuses a side above 16384.
inline constexpr WholeRange kVideoSide{2, 16384};
// A track or disc number, or a count of them, in the tags: four digits fill the field.
inline constexpr WholeRange kTagCount{1, 9999};
// A GIF's frames per second. A GIF stores each frame's delay in whole hundredths of a second,
// and players take delays under 2 as 10: 50 is the fastest rate that plays right everywhere.
inline constexpr WholeRange kGifFps{1, 50};

}  // namespace OptionBounds
