#include "models/waveform_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QFile>
#include <QRegularExpression>

#include "utils/json_read.h"

int getAsetnsamples(std::chrono::microseconds duration) {
  return std::chrono::duration_cast<std::chrono::minutes>(duration).count() < 11 ? 4000 : 16000;
}

namespace {

// A level that is no finite number, or lies below the floor, is silence: the floor.
double waveformLevelOrFloor(double level) {
  return std::isfinite(level) && level > kSilenceFloorDb ? level : kSilenceFloorDb;
}

}  // namespace

std::vector<WaveformData> normalizePeakLevels(const std::vector<WaveformData>& list) {
  if (list.empty()) return {};
  double min = waveformLevelOrFloor(list.front().peakLevel);
  double max = min;
  for (const WaveformData& sample : list) {
    min = std::min(min, waveformLevelOrFloor(sample.peakLevel));
    max = std::max(max, waveformLevelOrFloor(sample.peakLevel));
  }
  const double range = max - min;
  std::vector<WaveformData> result;
  result.reserve(list.size());
  for (const WaveformData& sample : list) {
    const double level = waveformLevelOrFloor(sample.peakLevel);
    const double flat = level > kSilenceFloorDb ? 1.0 : 0.0;
    result.push_back({sample.timeMs, range > 0 ? (level - min) / range : flat});
  }
  return result;
}

std::vector<WaveformData> processLog(const QString& text) {
  static const QRegularExpression timePattern(QStringLiteral("pts_time:(\\d+(\\.\\d+)?)"));
  static const QRegularExpression levelPattern(
      QStringLiteral("lavfi\\.astats\\.Overall\\.Peak_level=(-?\\d+(\\.\\d+)?|[-+]?inf|[-+]?nan)"),
      QRegularExpression::CaseInsensitiveOption);
  std::vector<WaveformData> samples;
  // The time of the block whose level is still to come; -1: none.
  std::int64_t pending = -1;
  for (QStringView line : QStringView(text).split(u'\n')) {
    if (line.contains(u"pts_time")) {
      const QRegularExpressionMatch m = timePattern.match(line);
      if (m.hasMatch()) {
        // A time beyond any real input is damage: its block adds nothing.
        bool ok = false;
        const double ms = m.capturedView(1).toDouble(&ok) * 1000;
        pending = ok && ms <= double(json_read::kLongestMillis) ? std::int64_t(ms) : -1;
      }
    }
    if (line.contains(u"lavfi.astats.Overall.Peak_level")) {
      const QRegularExpressionMatch m = levelPattern.match(line);
      if (m.hasMatch() && pending >= 0) {
        // "-inf", "nan" and numbers too long to read all stand for silence (normalised to 0).
        bool ok = false;
        const double level = m.capturedView(1).toDouble(&ok);
        samples.push_back({pending, ok && std::isfinite(level) ? level : -std::numeric_limits<double>::infinity()});
        pending = -1;
      }
    }
  }
  return normalizePeakLevels(samples);
}

std::vector<WaveformData> processLogFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return processLog(QString::fromUtf8(file.readAll()));
}
