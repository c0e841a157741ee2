/*
 * Decodes a file's sound to plain samples through ffmpeg's standard output, and scans such samples
 * for their longest quiet stretch.
 */
#include "support/sound_samples.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <QByteArray>

#include "support/media_fixtures.h"

namespace fixtures {

std::vector<std::int16_t> monoSamples(const QString& file, int sampleRate) {
  const QByteArray bytes = toolOutput("/usr/bin/ffmpeg", {"-v", "error", "-i", file, "-map", "0:a:0", "-ac", "1", "-ar",
                                                          QString::number(sampleRate), "-f", "s16le", "-"});
  if (bytes.isEmpty()) return {};
  // Two bytes make a sample, and an odd last byte is dropped: 9 bytes give 4 samples and 8 copied
  // bytes.
  std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 2);
  std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
  return samples;
}

QuietRun longestQuietRun(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to, int level) {
  QuietRun longest;
  QuietRun current;
  to = std::min(to, samples.size());
  for (std::size_t i = from; i < to; ++i) {
    if (std::abs(static_cast<int>(samples[i])) < level) {
      if (current.length == 0) current.start = i;
      ++current.length;
      // With level 10, the samples 3, 50, -4, 9 give start 2 and length 2. The strict comparison
      // keeps the earlier of two equally long runs; with no quiet sample the length stays 0.
      if (current.length > longest.length) longest = current;
    } else {
      current.length = 0;
    }
  }
  return longest;
}

}  // namespace fixtures
