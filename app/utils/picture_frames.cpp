#include "utils/picture_frames.h"

#include <algorithm>

#include <QFile>
#include <QSet>
#include <QtEndian>

namespace PictureFrames {

namespace {

// More frames or pages than any tool takes: a damaged file's loop ends here.
constexpr int kMostFrames = 100000;

bool skipFrameBytes(QFile& file, qint64 bytes) { return bytes >= 0 && file.seek(file.pos() + bytes) && !file.atEnd(); }

int readFrameByte(QFile& file) {
  char byte = 0;
  return file.getChar(&byte) ? static_cast<unsigned char>(byte) : -1;
}

// GIF: the image descriptors (0x2C) among the extension blocks, each followed by its data
// sub-blocks, up to the trailer (0x3B). An application block (0x21 0xFF) names itself in its
// first sub-block: "NETSCAPE2.0" holds the loop count, "ICCRGBG1" a colour profile.
Frames gifFrames(QFile& file) {
  Frames result;
  const QByteArray screen = file.read(7);
  if (screen.size() < 7) return result;
  const auto tableSize = [](int flags) { return (flags & 0x80) ? 3 * (1 << ((flags & 7) + 1)) : 0; };
  if (!skipFrameBytes(file, tableSize(static_cast<unsigned char>(screen[4])))) return result;
  const auto skipSubBlocks = [&file] {
    for (int length = readFrameByte(file); length > 0; length = readFrameByte(file)) {
      if (!skipFrameBytes(file, length)) return false;
    }
    return true;
  };
  int frames = 0;
  while (frames < kMostFrames) {
    const int block = readFrameByte(file);
    if (block == 0x2C) {
      const QByteArray descriptor = file.read(9);
      if (descriptor.size() < 9) break;
      ++frames;
      if (!skipFrameBytes(file, tableSize(static_cast<unsigned char>(descriptor[8])) + 1) || !skipSubBlocks()) break;
    } else if (block == 0x21) {
      const int label = readFrameByte(file);
      if (label < 0) break;
      if (label == 0xF9) {
        // Graphic control: flags, the delay in hundredths of a second, the transparent index.
        const QByteArray control = file.read(5);
        if (control.size() < 5) break;
        if (control[0] == 4 && result.delays.isEmpty() && (control[1] & 1) != 0) result.firstFrameTransparent = true;
        if (control[0] == 4 && result.delays.size() < kMostFrames) {
          result.delays << Delay{qFromLittleEndian<quint16>(control.constData() + 2), 100};
        } else if (control[0] != 4 && !skipFrameBytes(file, static_cast<unsigned char>(control[0]) - 4)) {
          break;
        }
      } else if (label == 0xFF) {
        const int length = readFrameByte(file);
        const QByteArray name = file.read(std::max(length, 0));
        if (name.size() < length) break;
        if (name.startsWith("ICCRGBG1")) result.colourProfile = true;
        if (name.startsWith("NETSCAPE2.0") || name.startsWith("ANIMEXTS1.0")) {
          const QByteArray loop = file.read(4);
          if (loop.size() == 4 && loop[0] == 3 && loop[1] == 1) {
            result.plays = qFromLittleEndian<quint16>(loop.constData() + 2);
            if (result.plays > 0) ++result.plays;  // the count is of repeats after the first play
          } else if (loop.size() < 4) {
            break;
          } else if (!skipFrameBytes(file, static_cast<unsigned char>(loop[0]) - 3)) {
            break;
          }
        }
      }
      if (!skipSubBlocks()) break;
    } else {
      break;  // the trailer, the end of the file or a damaged block
    }
  }
  result.count = std::max(frames, 1);
  return result;
}

// PNG: "acTL" gives the frame count, each "fcTL" a frame's delay.
Frames pngFrames(QFile& file) {
  Frames frames;
  for (;;) {
    const QByteArray head = file.read(8);
    if (head.size() < 8) break;
    const quint32 length = qFromBigEndian<quint32>(head.constData());
    const QByteArray type = head.mid(4, 4);
    if (type == "IEND") break;
    if (type == "iCCP") frames.colourProfile = true;
    if (type == "acTL" || type == "fcTL") {
      const QByteArray data = file.read(length);
      if (data.size() < static_cast<qsizetype>(length)) break;
      if (type == "acTL" && length >= 8) {
        frames.count = static_cast<int>(std::min<quint32>(qFromBigEndian<quint32>(data.constData()), kMostFrames));
        frames.animatedPng = frames.count > 1;
        frames.plays = static_cast<int>(qFromBigEndian<quint32>(data.constData() + 4));
      } else if (type == "fcTL" && length >= 26 && frames.delays.size() < kMostFrames) {
        const int numerator = qFromBigEndian<quint16>(data.constData() + 20);
        const int denominator = qFromBigEndian<quint16>(data.constData() + 22);
        frames.delays << Delay{numerator, denominator == 0 ? 100 : denominator};  // 0 stands for 100
      }
      if (!skipFrameBytes(file, 4)) break;
    } else if (!skipFrameBytes(file, qint64(length) + 4)) {
      break;
    }
  }
  if (!frames.animatedPng) {
    Frames still;
    still.colourProfile = frames.colourProfile;
    return still;
  }
  return frames;
}

// TIFF: one image file directory per page, each naming the next.
int tiffPages(QFile& file, bool littleEndian) {
  const auto u32 = [littleEndian](const QByteArray& bytes) {
    return littleEndian ? qFromLittleEndian<quint32>(bytes.constData()) : qFromBigEndian<quint32>(bytes.constData());
  };
  const auto u16 = [littleEndian](const QByteArray& bytes) {
    return littleEndian ? qFromLittleEndian<quint16>(bytes.constData()) : qFromBigEndian<quint16>(bytes.constData());
  };
  QByteArray bytes = file.read(4);
  if (bytes.size() < 4) return 1;
  quint32 offset = u32(bytes);
  QSet<quint32> seen;
  int pages = 0;
  while (offset != 0 && !seen.contains(offset) && pages < kMostFrames && file.seek(offset)) {
    seen.insert(offset);
    bytes = file.read(2);
    if (bytes.size() < 2) break;
    ++pages;
    if (!file.seek(offset + 2 + 12 * qint64(u16(bytes)))) break;
    bytes = file.read(4);
    if (bytes.size() < 4) break;
    offset = u32(bytes);
  }
  return std::max(pages, 1);
}

// WebP: one "ANMF" chunk per frame of an animation, its duration in milliseconds; "ANIM" holds
// the loop count, "ICCP" a colour profile.
Frames webpFrames(QFile& file) {
  Frames result;
  int frames = 0;
  while (frames < kMostFrames) {
    const QByteArray head = file.read(8);
    if (head.size() < 8) break;
    const quint32 length = qFromLittleEndian<quint32>(head.constData() + 4);
    const QByteArray type = head.left(4);
    if (type == "ICCP") result.colourProfile = true;
    if (type == "ANIM" || type == "ANMF") {
      // Loop count after the background colour; a frame's duration after its place and size.
      const QByteArray data = file.peek(16);
      if (type == "ANIM" && data.size() >= 6) result.plays = qFromLittleEndian<quint16>(data.constData() + 4);
      if (type == "ANMF") {
        ++frames;
        if (data.size() >= 15) {
          const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
          result.delays << Delay{bytes[12] | bytes[13] << 8 | bytes[14] << 16, 1000};
        }
      }
    }
    if (!file.seek(file.pos() + length + (length & 1))) break;
  }
  result.count = std::max(frames, 1);
  result.animatedWebp = result.count > 1;
  if (!result.animatedWebp) {
    Frames still;
    still.colourProfile = result.colourProfile;
    return still;
  }
  return result;
}

}  // namespace

Frames read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray magic = file.read(12);
  Frames frames;
  if (magic.startsWith("GIF87a") || magic.startsWith("GIF89a")) {
    file.seek(6);
    frames = gifFrames(file);
  } else if (magic.startsWith("\x89PNG\r\n\x1a\n")) {
    file.seek(8);
    frames = pngFrames(file);
  } else if (magic.startsWith("II*") || magic.startsWith(QByteArray("MM\0*", 4))) {
    file.seek(4);
    frames.count = tiffPages(file, magic.startsWith("II"));
  } else if (magic.startsWith("RIFF") && magic.mid(8, 4) == "WEBP") {
    file.seek(12);
    frames = webpFrames(file);
  }
  return frames;
}

}  // namespace PictureFrames
