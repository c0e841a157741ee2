#include "support/frame_code.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include "support/media_fixtures.h"

namespace fixtures {

namespace {

constexpr int kClipBits = 4;
constexpr int kFrameBits = 8;

// Bit `k` of `value` for the stripe under x: white when set.
QString stripeExpression(const QString& value, int bits) {
  return QStringLiteral("if(mod(floor(%1/pow(2\\,floor(X*%2/W)))\\,2)\\,235\\,16)").arg(value).arg(bits);
}

// The stripes' bits read across the row at `y`; none when a stripe is neither clearly light nor dark.
std::optional<int> readStripes(const QImage& picture, int y, int bits) {
  int value = 0;
  for (int k = 0; k < bits; ++k) {
    const int x = static_cast<int>((k + 0.5) * picture.width() / bits);
    const int gray = qGray(picture.pixel(x, y));
    if (gray > 160) {
      value |= 1 << k;
    } else if (gray > 90) {
      return std::nullopt;
    }
  }
  return value;
}

}  // namespace

QString frameCodedClip(const QString& dir, const QString& name, int clipCode, double seconds, int rate, bool withTone,
                       QSize size) {
  const QString duration = QString::number(seconds, 'f', 3);
  const QString lum = QStringLiteral("if(lt(Y\\,H/2)\\,%1\\,%2)")
                          .arg(stripeExpression(QString::number(clipCode), kClipBits),
                               stripeExpression(QStringLiteral("N"), kFrameBits));
  QStringList args{
      "-hide_banner",
      "-loglevel",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      QStringLiteral("color=c=black:size=%1x%2:rate=%3:duration=%4,format=yuv420p,geq=lum='%5':cb=128:cr=128")
          .arg(size.width())
          .arg(size.height())
          .arg(rate)
          .arg(duration, lum)};
  if (withTone) {
    args << "-f"
         << "lavfi"
         << "-i" << QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(duration) << "-shortest"
         << "-c:a"
         << "aac";
  }
  const QString out = QDir(dir).absoluteFilePath(name);
  args << "-c:v"
       << "libx264"
       << "-preset"
       << "ultrafast"
       << "-pix_fmt"
       << "yuv420p" << out;
  return runTool("ffmpeg", args) && QFile::exists(out) ? out : QString();
}

std::optional<FrameCode> readFrameCode(const QImage& picture) {
  if (picture.width() < kFrameBits * 2 || picture.height() < 4) return std::nullopt;
  const std::optional<int> clip = readStripes(picture, picture.height() / 4, kClipBits);
  const std::optional<int> frame = readStripes(picture, picture.height() * 3 / 4, kFrameBits);
  if (!clip || !frame || *clip == 0) return std::nullopt;
  return FrameCode{*clip, *frame};
}

}  // namespace fixtures
