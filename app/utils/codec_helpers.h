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
// The video encoder ffmpeg picks by itself for a container when none is named (libx264 for MP4,
// MOV and MKV, VP9 for WebM, ...); empty for a container it has no pick for here.
QString defaultVideoEncoder(const QString& container);
// The video encoder arguments of a filtered picture, which cannot be copied: none, so that ffmpeg
// keeps its own pick for the container, except for 3GP, whose pick (H.263) takes only a handful
// of frame sizes: there libx264.
QStringList filteredVideoCodec(const QString& container);
// The encoder a command with `filteredVideoCodec`'s arguments runs.
QString filteredVideoEncoder(const QString& container);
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
// The blur of every "blur" fill, in pixels of the output frame.
inline constexpr int kBlurFillSigma = 50;
// A "blur" fill for input `index` ("[<index>:v]"): the picture, through `picture` (its crop and
// scale), centred over a copy of itself stretched to width x height and blurred with `blurSteps`,
// up to the overlay; the caller goes on with ",..." and its own label. The frame rate `rate` is
// set once, before the picture is split in two: set after the overlay, it drops each input's last
// frame, because the overlay's end comes at that frame's start rather than at its end. `lead`
// ("filter,...,") takes the input first, before the rate.
QString blurFillFilter(int index, int width, int height, const QString& rate, int blurSteps, const QString& picture,
                       const QString& lead = QString());
// The sound of input `index` when it has none: silence of `seconds` (a decimal text) in
// `layout`'s channels, labelled "[a<index>]" and ended with ";". A join's last piece is not
// padded to its picture's length, so a silent piece brings its whole length of silence itself.
QString silenceFilter(int index, const QString& seconds, const QString& layout = QStringLiteral("mono"));
