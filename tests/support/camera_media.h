#pragma once

#include <vector>

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QImage;

// Files as DVD recorders, camcorders and broadcast captures write them, made on the fly with
// ffmpeg, and the readers that check what a tool made of them. Each maker writes into `dir` and
// returns the absolute path, or an empty string (with a gtest failure) when ffmpeg failed.
namespace fixtures {

// A bright disc (a quarter of the shown height across, centred) on black, `seconds` long at
// 25 frames a second, stored as `stored` pixels with the sample aspect ratio `sar` ("32:27"): the
// disc is round only when the picture is shown stretched by that ratio. H.264 in MP4 with a
// 48 kHz stereo tone when `withTone`.
QString anamorphicDisc(const QString& dir, const QString& name, QSize stored, const QString& sar, double seconds = 1.0,
                       bool withTone = false);
// The bounding box of the pixels brighter than middle grey in a grey picture (empty when none).
QRect brightArea(const QImage& gray);

// A moving pattern made at `fieldRate` pictures a second and woven two by two into interlaced
// frames (top field first unless `bottomFirst`), encoded with `codecArgs` (which should mark it
// interlaced, as "-flags +ilme+ildct" does): `seconds` long at half the field rate.
QString interlacedClip(const QString& dir, const QString& name, QSize size, int fieldRate, double seconds,
                       bool bottomFirst, const QStringList& codecArgs);
// A PAL DV tape as a camcorder's capture writes it: 720 x 576 at 25 frames of 50 fields a second,
// bottom field first (which DV carries no label of), 4:2:0, with 48 kHz stereo PCM, in AVI.
QString dvTape(const QString& dir, const QString& name, double seconds);
// A broadcast MPEG-2 program stream of 25 frames of 50 fields a second, top field first, coded
// as whole frames with no field flag (ffprobe reads it "progressive"), with MP2 sound.
QString unflaggedBroadcast(const QString& dir, const QString& name, QSize size, double seconds);
// What ffmpeg's `idet` filter finds over all frames of the first video stream (its multi-frame
// verdict): frames that look interlaced and frames that look progressive.
struct FieldLook {
  int interlaced = -1;
  int progressive = -1;
};
FieldLook fieldLook(const QString& video);

// A picture of `videoSeconds` at 24 frames a second whose sound (a 48 kHz tone of `soundSeconds`)
// starts `soundOffset` seconds after it, as a stream that starts late rather than silence: H.264
// and AAC in MP4.
QString lateSoundClip(const QString& dir, const QString& name, double videoSeconds, double soundOffset,
                      double soundSeconds);
// A short clip (160 x 90, 25 fps) with a tone in `layout`'s channels ("mono", "5.1", "quad"),
// H.264 and AAC in MP4; without sound when `layout` is empty.
QString clipWithLayout(const QString& dir, const QString& name, const QString& layout, double seconds = 1.0);
// A clip of exactly `frames` frames of a moving pattern at `rate` frames a second (H.264 in MP4).
QString fewFramesClip(const QString& dir, const QString& name, int frames, int rate, QSize size = QSize(96, 64));

// A moving pattern of `size` at 25 frames a second over a 48 kHz stereo tone, `seconds` long,
// written as a device writes it: `deviceArgs` are its codecs, muxer and their options
// ("-target" "pal-dv"; "-f" "mpegts" "-mpegts_m2ts_mode" "1"; ...).
QString recordedAs(const QString& dir, const QString& name, QSize size, double seconds, const QStringList& deviceArgs);

// ffprobe's "start_time" of one stream of `file` ("a:0", "v:0"); NaN with a gtest failure when
// it cannot be read.
double streamStart(const QString& file, const QString& stream);
// ffprobe's count of the decoded frames of the first video stream (-1 with a gtest failure).
int decodedFrames(const QString& file);
// ffprobe's count of the packets of the first video stream, read without decoding (-1 with a
// gtest failure): what a container with no times per frame (MPEG-2 in AVI) can still count.
int videoPackets(const QString& file);
// What ffmpeg reports while decoding every stream of `file` with "-v error" to nothing: empty
// when it decodes cleanly.
QString decodeErrors(const QString& file);
// The times, in seconds, of the key frames of the first video stream, in order.
std::vector<double> keyFrameTimes(const QString& video);

}  // namespace fixtures
