#pragma once

#include <map>
#include <vector>

#include <QString>
#include <QStringList>

#include "utils/task_helper/subtitle_stream.h"

// ffmpeg argument pieces shared by the tools' command builders. `container` is the output file's
// extension without the point; case does not matter. Unknown containers copy the stream.

// The video encoder arguments: "-c:v" and the encoder (and its settings for WebM).
QStringList getVideoCodec(const QString& container);
// "-c:a" followed by the audio encoder arguments.
QStringList getAudioCodec(const QString& container);
// The subtitle codec name.
QString getSubtitleCodec(const QString& container);
// The subtitle codecs (as ffprobe names them) that carry pictures, which no text subtitle
// encoder can take.
const QStringList& bitmapSubtitleCodecs();
// Per kept subtitle stream: "-c:s:<output position>", the codec, "-map", "0:s:<input position>".
// Picture and teletext subtitles are dropped (the text codecs cannot take them), and so is every
// subtitle for WMV, AVI and FLV, which ffmpeg cannot write text subtitles into.
QStringList getSubtitleCodecArgs(const std::vector<SubtitleStream>& subtitleStreams, const QString& container);
// The same for the subtitle map of a MediaInformation (keys are the probe order).
QStringList getSubtitleCodecArgs(const std::map<int, SubtitleStream>& subtitleStreams, const QString& container);
// Scale a source into a width x height frame keeping its aspect, then pad it centred:
// "scale=w:h,pad=W:H:(W-iw)/2:(H-ih)/2". The source sides must be above 0.
QString getScaleAndPadFilter(int width, int height, int sourceWidth, int sourceHeight);
