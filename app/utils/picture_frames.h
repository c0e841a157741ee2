#pragma once

#include <QList>
#include <QString>

// The frames or pages a picture file holds, read from the file's structure without decoding a
// pixel or starting a process: the frames of a GIF, an animated PNG or an animated WebP, the
// pages of a TIFF. The file's content decides, not its name.
namespace PictureFrames {

// A frame's time on screen: numerator / denominator seconds.
struct Delay {
  int numerator = 0;
  int denominator = 100;

  bool operator==(const Delay&) const = default;
};

struct Frames {
  int count = 1;  // 1 for a one-picture file, one that cannot be read, or another format
  // An animated PNG: ImageMagick 6 reads its frames only when told the format ("APNG:"); as a
  // PNG it reads the first frame alone.
  bool animatedPng = false;
  // An animated WebP: ffmpeg reads no such animation (Tervik's picture program decodes it).
  bool animatedWebp = false;
  // An animated PNG's, frame by frame; a GIF's, one per graphic control block (in hundredths);
  // an animated WebP's, one per frame (in milliseconds).
  QList<Delay> delays;
  // Whether the file carries a colour profile (a GIF's "ICCRGBG1" block, a PNG's "iCCP" chunk, a
  // WebP's "ICCP" chunk):
  // whatever rewrites it must keep that profile.
  bool colourProfile = false;
  // How many times the animation plays (0: for ever), as a GIF's loop block, an animated PNG's
  // "acTL" or an animated WebP's "ANIM" says; 1 for a GIF without a loop block.
  int plays = 1;
  // Whether a GIF's first frame names a transparent colour (later frames name one for what they
  // leave unchanged).
  bool firstFrameTransparent = false;

  bool operator==(const Frames&) const = default;
};

Frames read(const QString& path);

}  // namespace PictureFrames
