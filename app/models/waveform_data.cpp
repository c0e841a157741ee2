#include "models/waveform_data.h"

#include <algorithm>

#include <QFile>
#include <QRegularExpression>

int getAsetnsamples(std::chrono::microseconds duration) {
  return std::chrono::duration_cast<std::chrono::minutes>(duration).count() < 11 ? 4000 : 16000;
}

std::vector<WaveformData> normalizePeakLevels(const std::vector<WaveformData>& list) {
  if (list.empty()) return {};
  double min = list.front().peakLevel;
  double max = list.front().peakLevel;
  for (const WaveformData& sample : list) {
    min = std::min(min, sample.peakLevel);
    max = std::max(max, sample.peakLevel);
  }
  const double range = max - min;
  std::vector<WaveformData> result;
  result.reserve(list.size());
  for (const WaveformData& sample : list) {
    result.push_back({sample.timeMs, range > 0 ? (sample.peakLevel - min) / range : 1.0});
  }
  return result;
}

std::vector<WaveformData> processLog(const QString& text) {
  static const QRegularExpression timePattern(QStringLiteral("pts_time:(\\d+(\\.\\d+)?)"));
  static const QRegularExpression levelPattern(
      QStringLiteral("lavfi\\.astats\\.Overall\\.Peak_level=(-?\\d+(\\.\\d+)?)"));
  std::vector<WaveformData> samples;
  // The time of the block whose level is still to come; -1: none.
  std::int64_t pending = -1;
  for (QStringView line : QStringView(text).split(u'\n')) {
    if (line.contains(u"pts_time")) {
      const QRegularExpressionMatch m = timePattern.match(line);
      if (m.hasMatch()) pending = std::int64_t(m.capturedView(1).toDouble() * 1000);
    }
    if (line.contains(u"lavfi.astats.Overall.Peak_level")) {
      const QRegularExpressionMatch m = levelPattern.match(line);
      if (m.hasMatch() && pending >= 0) {
        samples.push_back({pending, m.capturedView(1).toDouble()});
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
