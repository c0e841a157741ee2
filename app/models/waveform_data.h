#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <QString>

// One block of the waveform: its start in whole milliseconds and its peak level (decibels as
// ffmpeg prints them, 0..1 once normalised).
struct WaveformData {
  std::int64_t timeMs = 0;
  double peakLevel = 0;

  bool operator==(const WaveformData&) const = default;
};

// Samples per measured block: 4000 below 11 whole minutes, 16000 from 11 minutes on.
int getAsetnsamples(std::chrono::microseconds duration);

// Peak levels below this many decibels (quieter than the smallest step of 16-bit audio) are
// silence; so are "-inf", which ffmpeg prints for a block of zeros, and "nan".
inline constexpr double kSilenceFloorDb = -90;

// The same times with the levels mapped onto 0..1 between the smallest and the largest, where
// silence counts as the floor. Silence is 0; when every level is equal and not silence (a single
// sample, a constant tone) they fill the full height, 1.
std::vector<WaveformData> normalizePeakLevels(const std::vector<WaveformData>& list);

// The (time, level) pairs of ffmpeg's metadata printout, normalised. Every block with a time and
// a level is one sample, a silent one too, so that each block keeps its own span; a level
// without a time before it adds nothing.
std::vector<WaveformData> processLog(const QString& text);
// processLog of a cache file; nothing when it cannot be read.
std::vector<WaveformData> processLogFile(const QString& path);
