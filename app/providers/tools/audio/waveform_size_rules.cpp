#include "providers/tools/audio/waveform_size_rules.h"

#include "models/image_with_size.h"
#include "utils/video_ratio.h"

namespace WaveformSizeRules {

int madeSide(int side) { return side >= 2 ? side - side % 2 : side; }

namespace {

// What the fields show is what the task makes: every side as the video gets it.
QSize madeSize(QSize size) { return QSize(madeSide(size.width()), madeSide(size.height())); }

}  // namespace

double ratioNumber(const QString& ratio) {
  const double number = videoRatioNumber(ratio).value_or(1.0);
  return number > 0 ? number : 1.0;
}

std::optional<QSize> widthTyped(QSize current, const QString& ratio, int width) {
  if (width < 1) return std::nullopt;
  QSize size(width, current.height());
  if (ratio != QLatin1String("Auto")) size.setHeight(static_cast<int>(width / ratioNumber(ratio)));
  return madeSize(size);
}

std::optional<QSize> heightTyped(QSize current, const QString& ratio, int height) {
  if (height < 1) return std::nullopt;
  QSize size(current.width(), height);
  if (ratio != QLatin1String("Auto")) size.setWidth(static_cast<int>(height * ratioNumber(ratio)));
  return madeSize(size);
}

QSize ratioChosen(QSize current, const QString& ratio) {
  if (current.width() < 1 || current.height() < 1) return current;
  const double r = ratioNumber(ratio);
  const double w = current.width();
  const double h = current.height();
  if (w / h > r) return madeSize(QSize(static_cast<int>(h * r), current.height()));
  return madeSize(QSize(current.width(), static_cast<int>(w / r)));
}

QSize pictureSize(const ImageWithSize& picture) {
  return madeSize(QSize(static_cast<int>(picture.width), static_cast<int>(picture.height)));
}

}  // namespace WaveformSizeRules
