/*
 * Blurs an image by running box blurs over its rows and then its columns, which costs the same per
 * pixel at any radius. gaussianBlur converts the input to premultiplied 32-bit pixels, shrinks it
 * first when the blur is wide, and scales the result back to the full size. The box widths come
 * from sigma, and two buffers take turns as source and target.
 */
#include "widgets/blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Widths of three box blurs whose sequence approximates a Gaussian of `sigma`.
std::vector<int> boxesForGauss(double sigma) {
  const int n = 3;
  // Sigma 2 gives an ideal width of 4.12, so the odd widths around it are 3 and 5; m rounds from
  // 1.5 to 2 and the boxes are 3, 3, 5.
  const double ideal = std::sqrt((12 * sigma * sigma / n) + 1);
  int lower = static_cast<int>(std::floor(ideal));
  // Widths stay odd so that each box has a centre pixel and a whole radius.
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double mIdeal = (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4 * lower - 4);
  const int m = static_cast<int>(std::round(mIdeal));
  std::vector<int> sizes;
  for (int i = 0; i < n; ++i) sizes.push_back(i < m ? lower : upper);
  return sizes;
}

// One box blur of radius r over `length` pixels spaced `step` apart, edges clamped.
void boxBlurLine(const quint32* src, quint32* dst, int length, int step, int r) {
  // src and dst must be different buffers: pixels behind the current one are read again when they
  // leave the window. The length must be at least 1.
  const int window = 2 * r + 1;
  int sum[4] = {0, 0, 0, 0};
  const auto add = [&](quint32 px, int sign) {
    sum[0] += sign * int(px & 0xFF);
    sum[1] += sign * int((px >> 8) & 0xFF);
    sum[2] += sign * int((px >> 16) & 0xFF);
    sum[3] += sign * int(px >> 24);
  };
  const quint32 first = src[0];
  const quint32 last = src[(length - 1) * step];
  const auto at = [&](int i) { return i < 0 ? first : (i >= length ? last : src[i * step]); };
  for (int i = -r; i <= r; ++i) add(at(i), 1);
  for (int i = 0; i < length; ++i) {
    // Adding half the window before dividing rounds to nearest instead of darkening a little with
    // each pass.
    dst[i * step] = quint32((sum[0] + window / 2) / window) | (quint32((sum[1] + window / 2) / window) << 8) |
                    (quint32((sum[2] + window / 2) / window) << 16) | (quint32((sum[3] + window / 2) / window) << 24);
    add(at(i + r + 1), 1);
    add(at(i - r), -1);
  }
}

QImage blurInPlace(QImage image, double sigma) {
  const int w = image.width();
  const int h = image.height();
  if (w == 0 || h == 0) return image;
  std::vector<quint32> a(static_cast<size_t>(w) * h), b(a.size());
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
    std::copy(line, line + w, a.begin() + static_cast<ptrdiff_t>(y) * w);
  }
  // Rows go from a to b and columns from b back to a, so the result is in a after each box, also
  // when a box of width 1 is skipped.
  for (int box : boxesForGauss(sigma)) {
    const int r = (box - 1) / 2;
    if (r <= 0) continue;
    for (int y = 0; y < h; ++y) boxBlurLine(a.data() + static_cast<size_t>(y) * w, b.data() + static_cast<size_t>(y) * w, w, 1, r);
    for (int x = 0; x < w; ++x) boxBlurLine(b.data() + x, a.data() + x, h, w, r);
  }
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
    std::copy(a.begin() + static_cast<ptrdiff_t>(y) * w, a.begin() + static_cast<ptrdiff_t>(y + 1) * w, line);
  }
  return image;
}

}  // namespace

QImage gaussianBlur(const QImage& input, double sigma) {
  QImage image = input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (sigma <= 0 || image.isNull()) return image;
  const qreal dpr = image.devicePixelRatio();
  const double pixelSigma = sigma * dpr;
  // A wide blur loses nothing when done on a smaller copy.
  const int factor = std::max(1, static_cast<int>(pixelSigma / 4));
  // A pixel sigma under 8 stays at full size; 10 gives factor 2, a half-size copy blurred with
  // sigma 5.
  if (factor == 1) return blurInPlace(std::move(image), pixelSigma);
  const QSize full = image.size();
  QImage small = image.scaled(std::max(1, full.width() / factor), std::max(1, full.height() / factor),
                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  small = blurInPlace(std::move(small), pixelSigma / factor);
  QImage result = small.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  result.setDevicePixelRatio(dpr);
  return result;
}
