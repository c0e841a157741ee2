#include "screens/video_editor/blur_backdrop.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPainter>

namespace PlaygroundUi {

namespace {

// Small pixels per sigma: the blur is made on a picture this coarse and drawn up smoothly.
constexpr double kBackdropPixelsPerSigma = 2;
// Passes of a [1 2 1] blur along each axis: each adds a variance of half a small pixel, so
// eight make the sigma of two small pixels.
constexpr int kBackdropPasses = 8;
// The export blurs the planes of a 4:2:0 picture as they are: the colour planes, at half the
// size, get twice the sigma (four times the passes). The brightness keeps the plain blur.
constexpr int kBackdropColourPasses = 4 * kBackdropPasses;

int backdropLuma(QRgb c) { return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c) + 500) / 1000; }

void backdropPass(QImage& image, bool alongX) {
  const int w = image.width();
  const int h = image.height();
  const int count = alongX ? w : h;
  const int lines = alongX ? h : w;
  std::vector<QRgb> line(static_cast<std::size_t>(count));
  for (int l = 0; l < lines; ++l) {
    for (int i = 0; i < count; ++i) {
      line[static_cast<std::size_t>(i)] = alongX ? image.pixel(i, l) : image.pixel(l, i);
    }
    for (int i = 0; i < count; ++i) {
      const QRgb a = line[static_cast<std::size_t>(std::max(0, i - 1))];
      const QRgb b = line[static_cast<std::size_t>(i)];
      const QRgb c = line[static_cast<std::size_t>(std::min(count - 1, i + 1))];
      const QRgb mixed = qRgb((qRed(a) + 2 * qRed(b) + qRed(c) + 2) / 4, (qGreen(a) + 2 * qGreen(b) + qGreen(c) + 2) / 4,
                              (qBlue(a) + 2 * qBlue(b) + qBlue(c) + 2) / 4);
      if (alongX) {
        image.setPixel(i, l, mixed);
      } else {
        image.setPixel(l, i, mixed);
      }
    }
  }
}

}  // namespace

BlurBackdrop::BlurBackdrop(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("blurBackdrop"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QImage BlurBackdrop::blurred(const QImage& picture, QSizeF box, double sigma) {
  if (picture.isNull() || box.isEmpty() || !(sigma > 0)) return QImage();
  const double pixel = sigma / kBackdropPixelsPerSigma;
  const QSize small(std::max(2, static_cast<int>(std::ceil(box.width() / pixel))),
                    std::max(2, static_cast<int>(std::ceil(box.height() / pixel))));
  QImage brightness = picture.convertToFormat(QImage::Format_RGB32).scaled(small, Qt::IgnoreAspectRatio,
                                                                           Qt::SmoothTransformation);
  QImage colour = brightness.copy();
  for (int pass = 0; pass < kBackdropColourPasses; ++pass) {
    if (pass < kBackdropPasses) {
      backdropPass(brightness, true);
      backdropPass(brightness, false);
    }
    backdropPass(colour, true);
    backdropPass(colour, false);
  }
  // The colour of the wider blur at the brightness of the plain one: adding one amount to red,
  // green and blue moves the brightness alone.
  for (int y = 0; y < colour.height(); ++y) {
    for (int x = 0; x < colour.width(); ++x) {
      const QRgb c = colour.pixel(x, y);
      const int lift = backdropLuma(brightness.pixel(x, y)) - backdropLuma(c);
      colour.setPixel(x, y, qRgb(std::clamp(qRed(c) + lift, 0, 255), std::clamp(qGreen(c) + lift, 0, 255),
                                 std::clamp(qBlue(c) + lift, 0, 255)));
    }
  }
  return colour;
}

void BlurBackdrop::setPicture(const QImage& picture, double sigma) {
  _blurred = blurred(picture, QSizeF(size()), sigma);
  update();
}

void BlurBackdrop::paintEvent(QPaintEvent*) {
  if (_blurred.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(rect()), _blurred);
}

}  // namespace PlaygroundUi
