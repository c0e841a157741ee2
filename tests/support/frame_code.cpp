/*
 * Paints numbers into a clip's pixels with an ffmpeg expression and reads them back from pictures.
 * Writer and reader share one layout, the stripe counts below and the bit order, so a change to
 * either must be made on both sides. To read a whole video, ffprobe gives the frame size, ffmpeg
 * decodes to raw gray bytes, and these are cut into frames that each go through readFrameCode(). A
 * frame that cannot be read keeps its place in the list, so an index there is still the frame's
 * position in the output.
 */
#include "support/frame_code.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include "support/media_fixtures.h"

namespace fixtures {

namespace {

constexpr int kClipBits = 4;
// Eight bits hold 0 to 255, so frame 256 reads as 0 again: at 30 frames a second, numbers repeat
// after about 8.5 s.
constexpr int kFrameBits = 8;

// Below this a stripe is black, above the next white; between them it is no stripe at all.
constexpr int kStripeBlackBelow = 90;
// The limits themselves are unclear too: a gray of exactly 90 or 160 gives no bit.
constexpr int kStripeWhiteAbove = 160;

// Bit `k` of `value` for the stripe under x: white when set.
QString stripeExpression(const QString& value, int bits) {
  // floor(X*bits/W) is the stripe's index k. At width 320 with 8 stripes, X=100 lies in stripe 2;
  // for the value 5, floor(5/4) is 1, which is odd, so it is white (235). The commas are escaped
  // because a bare one separates filters in a filtergraph.
  return QStringLiteral("if(mod(floor(%1/pow(2\\,floor(X*%2/W)))\\,2)\\,235\\,16)").arg(value).arg(bits);
}

// The stripes' bits read across the row at `y`; none when a stripe is neither clearly light nor dark.
std::optional<int> readStripes(const QImage& picture, int y, int bits) {
  int value = 0;
  for (int k = 0; k < bits; ++k) {
    // The middle of the stripe, farthest from edges that scaling blurs: at width 320 with 8
    // stripes, 20, 60 and so on up to 300.
    const int x = static_cast<int>((k + 0.5) * picture.width() / bits);
    // The stripe's middle and its two neighbours on the row: one stray pixel decides nothing.
    int sum = 0;
    for (int dx = -1; dx <= 1; ++dx) sum += qGray(picture.pixel(std::clamp(x + dx, 0, picture.width() - 1), y));
    const int gray = sum / 3;
    if (gray > kStripeWhiteAbove) {
      // The leftmost stripe is bit 0, so white in stripes 0 and 2 alone gives 5.
      value |= 1 << k;
    } else if (gray >= kStripeBlackBelow) {
      return std::nullopt;
    }
  }
  return value;
}

QSize probedFrameSize(const QString& video) {
  // Prints as "320x240". Other output, such as none at all for a file without video, gives an
  // invalid size, which readFrameCodes() reports.
  const QStringList sides =
      QString::fromUtf8(toolOutput("/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                        "stream=width,height", "-of", "csv=p=0:s=x", video}))
          .trimmed()
          .split('x');
  if (sides.size() != 2) return {};
  return QSize(sides[0].toInt(), sides[1].toInt());
}

}  // namespace

QString frameCodedClip(const QString& dir, const QString& name, int clipCode, double seconds, const QString& rate,
                       bool withTone, QSize size) {
  const QString duration = QString::number(seconds, 'f', 3);
  // N is the filter's own frame count from 0, so each frame gets its number without one input per
  // frame.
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
          .arg(rate, duration, lum)};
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
  return runTool("/usr/bin/ffmpeg", args) && QFile::exists(out) ? out : QString();
}

std::string frameName(const FrameCode& code) {
  if (code.clip < 1 || code.frame < 0) return "?";
  // Put together in a QString: GCC 12 at -O3 warns falsely (-Wrestrict) inside std::string's
  // concatenation here.
  return QStringLiteral("%1%2").arg(QChar('A' + code.clip - 1)).arg(code.frame).toStdString();
}

void PrintTo(const FrameCode& code, std::ostream* out) { *out << frameName(code); }

std::optional<FrameCode> readFrameCode(const QImage& picture) {
  // Leaves at least two columns to each of the 8 stripes, and a separate row in each half.
  if (picture.width() < kFrameBits * 2 || picture.height() < 4) return std::nullopt;
  // Both rows lie mid-half, away from the border between the codes: 60 and 180 at height 240.
  const std::optional<int> clip = readStripes(picture, picture.height() / 4, kClipBits);
  const std::optional<int> frame = readStripes(picture, picture.height() * 3 / 4, kFrameBits);
  // Clip 0 would be an all-black upper half, which a blank picture shows as well.
  if (!clip || !frame || *clip == 0) return std::nullopt;
  return FrameCode{*clip, *frame};
}

std::vector<FrameCode> readFrameCodes(const QString& video, QRect picture) {
  const QSize frame = probedFrameSize(video);
  if (frame.isEmpty()) {
    ADD_FAILURE() << "no picture size in " << video.toStdString();
    return {};
  }
  if (picture.isNull()) picture = QRect(QPoint(0, 0), frame);
  const QByteArray raw = toolOutput(
      "/usr/bin/ffmpeg", {"-v", "error", "-i", video, "-map", "0:v:0", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
  // Raw gray is one byte a pixel with no row padding: 76800 bytes for 320x240. The loop's
  // condition drops an incomplete frame at the end.
  const qsizetype frameBytes = qsizetype(frame.width()) * frame.height();
  std::vector<FrameCode> codes;
  for (qsizetype at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
    // Wraps the decoded bytes without copying them. The row length is passed because QImage
    // otherwise expects rows aligned to 4 bytes, which a width such as 321 would break.
    const QImage whole(reinterpret_cast<const uchar*>(raw.constData() + at), frame.width(), frame.height(),
                       frame.width(), QImage::Format_Grayscale8);
    codes.push_back(readFrameCode(whole.copy(picture)).value_or(kUnreadableFrame));
  }
  return codes;
}

std::vector<FrameCode> codedFrames(int clipCode, int first, int last) {
  std::vector<FrameCode> codes;
  // Both ends are included: 3 to 5 gives three codes, and a `last` below `first` gives none.
  for (int n = first; n <= last; ++n) codes.push_back(FrameCode{clipCode, n});
  return codes;
}

}  // namespace fixtures
