#include "widgets/trim/waveform_painter.h"

#include <algorithm>
#include <cstdint>

#include <QPainter>
#include <QPainterPath>

#include "models/kd_tree.h"
#include "widgets/timeline/timeline_math.h"

void WaveformPainter::paint(QPainter& painter, QSizeF canvas) const {
  if (!_inputs.store || !(_inputs.pixelsPerSecond > 0)) return;
  const std::vector<WaveformData>& samples = _inputs.store->tree().samples();
  if (samples.empty()) return;
  const double z = _inputs.pixelsPerSecond;
  const auto tL = std::int64_t(_inputs.offset / z * 1000);
  const auto tR = std::int64_t((_inputs.offset + _inputs.viewWidth) / z * 1000);
  const std::size_t first = _inputs.store->getNearestIndex(tL).value_or(0);
  const std::size_t last = _inputs.store->getNearestIndex(tR).value_or(samples.size() - 1);
  const double slotCount = last > first + 1 ? double(last - first) : 2.0;
  const double u = canvas.width() / slotCount;
  const std::int64_t startMs = Timeline::wholeMilliseconds(_inputs.start);
  const std::int64_t endMs = Timeline::wholeMilliseconds(_inputs.end);
  const std::int64_t positionMs = Timeline::wholeMilliseconds(_inputs.position);

  // One path per colour, each filled once: the raster engine's cost is mostly per fill call.
  QPainterPath idle, upcoming, played;
  for (std::size_t i = first; i <= last && i < samples.size(); ++i) {
    const WaveformData& sample = samples[i];
    const double x = double(i - first) * u;
    const double height = canvas.height() * sample.peakLevel / 2.5;
    const QRectF bar(x - u / 2, (canvas.height() - height) / 2, u, height);
    QPainterPath& path = sample.timeMs < startMs || sample.timeMs > endMs ? idle
                         : sample.timeMs > positionMs                     ? upcoming
                                                                          : played;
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
