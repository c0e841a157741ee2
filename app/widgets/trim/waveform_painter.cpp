/*
 * Turns the visible stretch of the timeline into coloured bars. Pixel offsets become millisecond
 * times, two lookups turn those into an index range, and each sample in it adds a rounded bar to
 * one of three paths that are filled at the end.
 */
#include "widgets/trim/waveform_painter.h"

#include <algorithm>
#include <cstdint>

#include <QPainter>
#include <QPainterPath>

#include "models/kd_tree.h"
#include "widgets/timeline/timeline_math.h"

void WaveformPainter::paint(QPainter& painter, QSizeF canvas) const {
  // Written as a negated comparison so that NaN is refused too; the scale is a divisor below.
  if (!_inputs.store || !(_inputs.pixelsPerSecond > 0)) return;
  const std::vector<WaveformData>& samples = _inputs.store->tree().samples();
  if (samples.empty()) return;
  const double z = _inputs.pixelsPerSecond;
  // At 20 pixels per second, an offset of 100 gives 5000 ms, and a view 400 wide ends at 25000 ms.
  const auto tL = std::int64_t(_inputs.offset / z * 1000);
  const auto tR = std::int64_t((_inputs.offset + _inputs.viewWidth) / z * 1000);
  std::size_t first = _inputs.store->getNearestIndex(tL).value_or(0);
  std::size_t last = _inputs.store->getNearestIndex(tR).value_or(samples.size() - 1);
  // The nearest samples may start just inside the view: the blocks before and after reach in.
  if (first > 0) --first;
  if (last + 1 < samples.size()) ++last;
  const std::int64_t startMs = Timeline::wholeMilliseconds(_inputs.start);
  const std::int64_t endMs = Timeline::wholeMilliseconds(_inputs.end);
  const std::int64_t positionMs = Timeline::wholeMilliseconds(_inputs.position);
  const std::int64_t durationMs = Timeline::wholeMilliseconds(_inputs.duration);
  auto xOf = [&](std::int64_t ms) { return double(ms) * z / 1000 - _inputs.offset; };
  // With samples at 900 and 1000 ms and a duration of 1000, the last block ends at 1100. A lone
  // sample in that case gets no length and is skipped below.
  auto blockEnd = [&](std::size_t i) -> std::int64_t {
    if (i + 1 < samples.size()) return samples[i + 1].timeMs;
    if (durationMs > samples[i].timeMs) return durationMs;
    // A file that tells no longer length: the last block is as long as the one before.
    return i > 0 ? 2 * samples[i].timeMs - samples[i - 1].timeMs : samples[i].timeMs;
  };

  // One path per colour, each filled once: the raster engine's cost is mostly per fill call.
  QPainterPath idle, upcoming, played;
  for (std::size_t i = first; i <= last && i < samples.size(); ++i) {
    const WaveformData& sample = samples[i];
    const double left = xOf(sample.timeMs);
    const double width = xOf(blockEnd(i)) - left;
    if (!(width > 0)) continue;
    // A peak level of 2.5 fills the whole height.
    const double height = canvas.height() * sample.peakLevel / 2.5;
    const QRectF bar(left, (canvas.height() - height) / 2, width, height);
    // The sample's start time alone picks the colour of the whole bar, so the bar under the
    // playhead already counts as played. Samples exactly on the range's ends belong to the range.
    QPainterPath& path = sample.timeMs < startMs || sample.timeMs > endMs ? idle
                         : sample.timeMs > positionMs                     ? upcoming
                                                                          : played;
    // Half the bar's size caps the rounding: a bar 4 wide and 30 high gets radius 2.
    const double radius = std::min({10.0, bar.width() / 2, bar.height() / 2});
    path.addRoundedRect(bar, radius, radius);
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(idle, _inputs.idleColor);
  painter.fillPath(upcoming, _inputs.upcomingColor);
  painter.fillPath(played, _inputs.playedColor);
  painter.restore();
}
