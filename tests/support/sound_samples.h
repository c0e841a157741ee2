#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QString>

// The sound of an output as samples, and where it falls silent: a gap inside a sound that should
// run on shows as a run of quiet samples.
namespace fixtures {

// The first audio stream of `file` decoded by ffmpeg to mono 16-bit samples at `sampleRate`.
// Empty with a test failure when it cannot be decoded.
std::vector<std::int16_t> monoSamples(const QString& file, int sampleRate = 48000);

struct QuietRun {
  std::size_t start = 0;
  std::size_t length = 0;
};
// The longest run of samples within [from, to) whose level stays below `level`.
QuietRun longestQuietRun(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to, int level);

}  // namespace fixtures
