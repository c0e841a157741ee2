#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace fixtures {

// A moving test pattern (testsrc2, 25 frames a second) encoded with `codecArgs` (codecs, pixel
// format, container options), with a 48 kHz tone when `withTone`: the real-world shapes of file
// (an MPEG-2 program stream, VP9/Opus WebM, HEVC MKV, odd frame sizes) come from here. Returns
// the absolute path, or an empty string (with a gtest failure) when ffmpeg failed.
QString encodedClip(const QString& dir, const QString& name, const QStringList& codecArgs, bool withTone,
                    double seconds = 3.0, QSize size = QSize(320, 240));

}  // namespace fixtures
