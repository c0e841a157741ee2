#include "utils/video_frame_limits.h"

#include <algorithm>

namespace {

// The longest side each encoder opens with (0: none found up to 65535).
int longestVideoSide(const QString& encoder) {
  if (encoder == QLatin1String("libx264") || encoder == QLatin1String("libvpx-vp9")) return 16384;
  if (encoder == QLatin1String("libvpx") || encoder == QLatin1String("mpeg2video")) return 16383;
  if (encoder == QLatin1String("mpeg4")) return 8191;
  if (encoder == QLatin1String("mpeg1video")) return 4095;
  if (encoder == QLatin1String("flv")) return 65535;
  return 0;
}

}  // namespace

namespace VideoFrameLimits {

QString refusal(const QString& encoder, QSize frame) {
  const int w = frame.width();
  const int h = frame.height();
  const int longest = longestVideoSide(encoder);
  if (longest > 0 && std::max(w, h) > longest) {
    return QStringLiteral("%1 makes frames of at most %2 pixels a side").arg(encoder).arg(longest);
  }
  // MPEG-2 sides that are multiples of 4096 are reserved: the encoder refuses them.
  if (encoder == QLatin1String("mpeg2video") && (w % 4096 == 0 || h % 4096 == 0)) {
    return QStringLiteral("mpeg2video makes no side of a multiple of 4096 pixels");
  }
  // A side under 32 shrinks libx265's blocks to 16 pixels, which its levels from 5 up (a side
  // past 4222) do not allow: the encoder does not open.
  if (encoder == QLatin1String("libx265") && std::min(w, h) < 32 && std::max(w, h) > 4222) {
    return QStringLiteral("libx265 needs both sides of at least 32 pixels when one is above 4222");
  }
  if (qint64(w) * h > kMostPixels) {
    return QStringLiteral("a frame may have at most %1 pixels (8192 x 4352)").arg(kMostPixels);
  }
  return {};
}

}  // namespace VideoFrameLimits
