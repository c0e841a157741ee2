#pragma once

#include <vector>

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// Files shaped as phones, cameras and downloads write them, made on the fly with ffmpeg, and
// the readers that check what a tool made of them. Each maker writes into `dir` and returns the
// absolute path, or an empty string (with a gtest failure) when ffmpeg failed.
namespace fixtures {

// A moving test pattern stored as `stored` pixels (lossless H.264 in MP4) with the rotation flag
// a phone sets, written the way phones' files are remade: `-c copy -metadata:s:v:0 rotate=<degrees>`.
// With `withTone` a 48 kHz tone rides along.
QString rotatedClip(const QString& dir, const QString& name, QSize stored, int degrees, double seconds = 1.0,
                    bool withTone = false);
// The picture of `rotated` as ffmpeg decodes it (upright), stored plainly without a flag and
// losslessly: the same picture a tool must treat `rotated` as.
QString uprightCopy(const QString& dir, const QString& name, const QString& rotated);
// 3 s at 24 frames a second followed by 3 s at 60 (252 frames), H.264 in MP4 with the rate kept
// variable, a 48 kHz tone under it when `withTone`.
QString variableRateClip(const QString& dir, const QString& name, QSize size = QSize(64, 36), bool withTone = false);

// What a phone records in HDR: `seconds` at 30 frames a second of a white card (left half) beside
// a mid-grey card (right half), both lit as a phone puts a white card (reference white, 203
// cd/m2), in 10-bit HEVC (Main 10, "hvc1") with BT.2020 primaries and matrix and the `transfer`
// "smpte2084" (PQ) or "arib-std-b67" (HLG), tagged so, with a 48 kHz AAC tone; MOV or MP4 by the
// name.
QString highRangePhoneClip(const QString& dir, const QString& name, const QString& transfer, QSize size,
                           double seconds = 1.0);
// What phones record in a 3GP: a moving pattern in H.264 at `rate` frames a second ("15",
// "24000/1001") with mono AAC at `sampleRate`.
QString phone3gpClip(const QString& dir, const QString& name, const QString& rate, int sampleRate,
                     QSize size = QSize(176, 144), double seconds = 2.0);

// Every frame of the first video stream of `video`, decoded upright as ffmpeg does, in gray.
// Empty with a gtest failure when it cannot be read.
std::vector<QImage> grayFrames(const QString& video);
// Every frame of `made` against `reference` (what the same tool made of the same picture stored
// otherwise): as many frames, each of the same size and alike pixel for pixel.
void expectSamePictures(const QString& made, const QString& reference);
// The mean absolute difference of two gray pictures' pixels; 255 when their sizes differ.
double meanDifference(const QImage& a, const QImage& b);
// The mean gray value inside `area` of `picture`.
double meanGray(const QImage& picture, const QRect& area);
// The presentation times, in seconds, of the first video stream's frames as stored.
std::vector<double> frameTimes(const QString& video);
// The length of one stream of `file` ("v:0", "a:0") from its packets, first start to last end,
// in seconds; -1 with a gtest failure when it cannot be read.
double streamSeconds(const QString& file, const QString& stream);

}  // namespace fixtures
