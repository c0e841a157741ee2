#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

// The time each frame of an animated GIF or WebP shows, in milliseconds (a GIF's hundredths
// times ten; a GIF frame without a graphic control block shows for 0). False with `why` set when
// the file cannot be read or is neither.
bool readFrameDelays(const std::string& path, std::vector<std::uint32_t>& delaysMs, std::string& why);

// Gives every frame of the animated GIF or WebP `path` its time from `delaysMs`, in place, synced:
// a GIF's to the nearest hundredth, a WebP's up to 2^24 - 1 ms, the format's most. Empty, or why
// not: a frame count other than the list's, a GIF frame with no graphic control block to hold
// it, a write error.
std::string setFrameDelays(const std::string& path, const std::vector<std::uint32_t>& delaysMs);

// Gives the last frame of the animated GIF or WebP `path` the time `delayMs` as setFrameDelays
// does: ffmpeg's WebP writer gives it the mean of the others' times.
std::string setLastFrameDelay(const std::string& path, std::uint32_t delayMs);

}  // namespace pictures
