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

// The same times with the levels mapped onto 0..1 between the smallest and the largest. Every
// level equal (a single sample, a constant tone) gives full height, 1.
std::vector<WaveformData> normalizePeakLevels(const std::vector<WaveformData>& list);

// The (time, level) pairs of ffmpeg's metadata printout, normalised. A level that is no number
// (silence prints "-inf") adds nothing; a level without a time before it adds nothing.
std::vector<WaveformData> processLog(const QString& text);
// processLog of a cache file; nothing when it cannot be read.
std::vector<WaveformData> processLogFile(const QString& path);
