#include "providers/tools/audio/waveform_size_rules.h"

#include <algorithm>

#include "models/image_with_size.h"
#include "utils/option_bounds.h"
#include "utils/video_ratio.h"

namespace WaveformSizeRules {

int madeSide(int side) { return side >= 2 ? side - side % 2 : side; }

namespace {

// A side a frame can have, fractions dropped: a side the user typed or a ratio made is brought
// into the range.
int frameSide(double side) {
  const WholeRange& range = OptionBounds::kVideoSide;
  if (!(side >= range.least)) return range.least;
  return side >= range.most ? range.most : static_cast<int>(side);
}

// What the fields show is what the task makes: every side as the video gets it.
QSize madeSize(QSize size) { return QSize(madeSide(size.width()), madeSide(size.height())); }

}  // namespace

double ratioNumber(const QString& ratio) {
  const double number = videoRatioNumber(ratio).value_or(1.0);
  return number > 0 ? number : 1.0;
}

std::optional<QSize> widthTyped(QSize current, const QString& ratio, int width) {
  if (width < 1) return std::nullopt;
  QSize size(frameSide(width), current.height());
  if (ratio != QLatin1String("Auto")) size.setHeight(frameSide(size.width() / ratioNumber(ratio)));
  return madeSize(size);
}

std::optional<QSize> heightTyped(QSize current, const QString& ratio, int height) {
  if (height < 1) return std::nullopt;
  QSize size(current.width(), frameSide(height));
  if (ratio != QLatin1String("Auto")) size.setWidth(frameSide(size.height() * ratioNumber(ratio)));
  return madeSize(size);
}

QSize ratioChosen(QSize current, const QString& ratio) {
  if (current.width() < 1 || current.height() < 1) return current;
  const double r = ratioNumber(ratio);
  const double w = current.width();
  const double h = current.height();
  if (w / h > r) return madeSize(QSize(frameSide(h * r), current.height()));
  return madeSize(QSize(current.width(), frameSide(w / r)));
}

QSize pictureSize(const ImageWithSize& picture) {
  // A picture larger than a frame can be gives the largest frame of its shape.
  const double most = OptionBounds::kVideoSide.most;
  const double scale = std::min({1.0, most / std::max(1.0, picture.width), most / std::max(1.0, picture.height)});
  return madeSize(QSize(frameSide(picture.width * scale), frameSide(picture.height * scale)));
}

}  // namespace WaveformSizeRules
