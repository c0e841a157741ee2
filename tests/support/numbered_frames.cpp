/*
 * Makes clips that carry each frame's number as black and white bars, and reads the numbers back
 * from a decoded video. numberedClip has ffmpeg draw and encode the bars; readFrameNumbers asks
 * ffprobe for the frame size, decodes to raw gray bytes and measures each bar's middle. Both sides
 * depend on the same bar count and bit order, so a change to one must be made in the other.
 * frameRange builds the list to compare with.
 */
#include "support/numbered_frames.h"

#include <algorithm>

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include "support/media_fixtures.h"

namespace fixtures {

namespace {

// Eight bars hold 0 to 255; a higher number would wrap, 256 reading as 0.
constexpr int kNumberBars = 8;

// Below this a bar is black, above the next white; between them it is no bar at all.
constexpr int kBarBlackBelow = 70;
constexpr int kBarWhiteAbove = 180;

// The size comes back empty on a timeout, an error or output not of the form "320x240".
QSize probedFrameSize(const QString& video) {
  QProcess p;
  p.start("/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of",
                               "csv=p=0:s=x", video});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
  const QStringList sides = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('x');
  if (sides.size() != 2) return {};
  return QSize(sides[0].toInt(), sides[1].toInt());
}

}  // namespace

// geq gets the bar from X and tests that bit of N + first: number 5 (binary 101) has bars 0 and 2
// white.
QString numberedClip(const QString& dir, const QString& name, QSize size, int rate, double seconds, int first,
                     bool withTone) {
  const QString path = QDir(dir).absoluteFilePath(name);
  // Bit b of (first + N) decides the luma of the columns of bar b.
  const QString bars = QStringLiteral(
                           "color=black:s=%1x%2:r=%3:d=%4,format=yuv420p,"
                           "geq=lum='if(mod(floor((N+%5)/pow(2\\,floor(X*%6/W)))\\,2)\\,235\\,16)':cb=128:cr=128")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(rate)
                           .arg(seconds)
                           .arg(first)
                           .arg(kNumberBars);
  QStringList args{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", bars};
  if (withTone) {
    args += {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds)};
  }
  args += {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
  if (withTone) args += {"-c:a", "aac"};
  args << path;
  return runTool("/usr/bin/ffmpeg", args) ? path : QString();
}

std::vector<int> readFrameNumbers(const QString& video, QRect picture) {
  const QSize frame = probedFrameSize(video);
  if (frame.isEmpty()) {
    ADD_FAILURE() << "no picture size in " << video.toStdString();
    return {};
  }
  QProcess p;
  p.start("/usr/bin/ffmpeg", {"-v", "error", "-i", video, "-map", "0:v:0", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "cannot decode " << video.toStdString() << ": " << p.readAllStandardError().toStdString();
    return {};
  }
  const QByteArray raw = p.readAllStandardOutput();
  const qsizetype frameBytes = qsizetype(frame.width()) * frame.height();
  std::vector<int> numbers;
  // Only columns are clamped below, so the middle row of picture must lie inside the frame.
  const int y = picture.top() + picture.height() / 2;
  // Frames follow each other without headers; an incomplete one at the end is not read.
  for (qsizetype at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
    const auto* pixels = reinterpret_cast<const unsigned char*>(raw.constData() + at);
    int number = 0;
    for (int bar = 0; bar < kNumberBars && number >= 0; ++bar) {
      // Centre of the bar in whole pixels: with a width of 320 bar 0 is read at 20 and bar 7 at
      // 300.
      const int x = picture.left() + (2 * bar + 1) * picture.width() / (2 * kNumberBars);
      // The bar's centre and its two neighbours on the row: one stray pixel decides nothing.
      int sum = 0;
      const unsigned char* row = pixels + qsizetype(y) * frame.width();
      for (int dx = -1; dx <= 1; ++dx) sum += row[std::clamp(x + dx, 0, frame.width() - 1)];
      const int luma = sum / 3;
      if (luma > kBarWhiteAbove) {
        number |= 1 << bar;
      } else if (luma >= kBarBlackBelow) {
        // Also ends the loop over the bars, so later bars cannot set bits in the -1.
        number = -1;
      }
    }
    numbers.push_back(number);
  }
  return numbers;
}

std::vector<int> frameRange(int first, int last) {
  std::vector<int> numbers;
  for (int n = first; n <= last; ++n) numbers.push_back(n);
  return numbers;
}

}  // namespace fixtures
