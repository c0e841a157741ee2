#pragma once

#include <chrono>
#include <optional>

#include <QString>
#include <QStringList>

#include "providers/task_base.h"

class MediaInformation;

// What every per-input video tool shares when it queues: the trim arguments around the
// input and the output, the batch a page hands over, and the selection rules of its list.
namespace VideoToolFrame {

using Trim = std::optional<std::chrono::microseconds>;

// "-ss"/"-to" form: hours without a leading zero, two-digit minutes and seconds, six digits of
// microseconds (65.25 s read "0:01:05.250000").
QString ffmpegTimeText(std::chrono::microseconds time);
// "-t" form: whole milliseconds of end - start in seconds, the shortest decimal that reads
// back the same, with ".0" when whole (12500 ms read "12.5", 3000 ms "3.0").
QString trimLengthText(std::chrono::microseconds start, std::chrono::microseconds end);

// "-ss" start "-to" end, put before "-i" when the record has a start.
QStringList trimInputArguments(Trim start, Trim end);
// "-t" and the length, put just before the output path when the record has an end.
QStringList trimOutputArguments(Trim start, Trim end);

// The text after the last point of `path`'s file name, lower-cased.
QString outputExtension(const QString& path);

// The page's batch: the selection when it holds anything, else the whole list.
InputVideoList batchOf(const InputVideoList& selection, const InputVideoList& inputs);
// "Select All": empty when everything is selected; otherwise the old picks first, then every
// input not yet picked, in list order.
InputVideoList toggleSelectAll(const InputVideoList& selection, const InputVideoList& inputs);
// The tool's list of inputs (empty when the tool has none yet).
InputVideoList inputsOf(const TaskProviderBase& provider, const QString& screenId);

// Encoders whose 4:2:0 output refuses an odd width or height.
bool needsEvenSize(const QString& encoder);
// For such an encoder and an input of odd width or height: the scale step that takes one pixel
// off each odd side. Empty when nothing needs changing.
QString evenSizeFilter(const MediaInformation& info, const QString& encoder);
// For an input stored as interlaced fields (VideoStream::isInterlaced): the step that weaves each
// frame's two fields into one progressive picture (one frame out for each frame in, so the length
// and the frame count stay), every frame, in the stream's field order: many files flag no frame
// interlaced. The re-encoded outputs are written progressive, and a player shows interlaced
// fields stored in a progressive frame as combs. Empty for a progressive or unknown input.
QString deinterlaceFilter(const MediaInformation& info);
// Whether `encoder`'s output of `info` keeps its high dynamic range: a copy, or a 10-bit encoder
// (HEVC, VP9, AV1, ProRes) given a picture of more than 8 bits it keeps (playablePixelFormat),
// unless the command sets the 8-bit `pixelFormat` itself ("yuv420p").
bool keepsHighDynamicRange(const MediaInformation& info, const QString& encoder,
                           const QString& pixelFormat = QString());
// For a PQ or HLG input whose output cannot carry it (keepsHighDynamicRange): the steps that map
// it to standard range (BT.709, 8 bits), reference white at full white; read as it is, the
// picture shows washed out and grey. Empty otherwise.
QString standardRangeFilter(const MediaInformation& info, const QString& encoder,
                            const QString& pixelFormat = QString());
// The steps every re-encode of `info` for `encoder` starts with: the fields woven, then the range
// mapped (each where needed). Empty when neither is.
QString sourcePictureFilter(const MediaInformation& info, const QString& encoder,
                            const QString& pixelFormat = QString());
// "-force_key_frames" with a keyframe at least every two seconds: encoders' own spacing (250
// frames for x264) leaves players nothing to start a seek from for many seconds.
QStringList seekableKeyframes();
// For an output whose times are whole milliseconds (FLV, Matroska, WebM) and a sound encoder
// whose first packet starts before the picture (AAC's and MP3's priming): the sound step that
// moves the sound by less than half a frame so that the picture starts a whole number of frames
// after the file. Otherwise a reader counting frames from the file's start finds every so many
// frames' times rounded onto the one before. `framesPerSecond` is the output's constant rate (0
// when unknown: nothing to align to).
QString alignedSoundFilter(const MediaInformation& info, const QString& extension, double framesPerSecond);
// "-af" and alignedSoundFilter's step; empty when it is.
QStringList alignedSoundArguments(const MediaInformation& info, const QString& extension, double framesPerSecond);
// The first video stream's constant rate in frames a second; 0 when it is unknown or variable.
double constantFrameRate(const MediaInformation& info);
// The steps that are not empty, joined by ",", as one filter chain (empty when all are).
QString filterChain(const QStringList& steps);
// "-pix_fmt" and a format that `encoder` writes and common players read, when the input's own
// format is not one (H.264 in 4:4:4 or RGB plays almost nowhere). Empty otherwise.
QStringList playablePixelFormat(const MediaInformation& info, const QString& encoder);
// Keeps every frame at its own time for an output of `extension`: "-fps_mode vfr". Without it
// ffmpeg makes an MP4, MOV or 3GP constant-rate at the rate it guesses for the stream, which for
// a variable rate is a multiple of every rate in it (24 then 60 fps becomes 120, most frames
// copies). Empty for an MPEG program stream, whose pictures carry no times of their own.
QStringList keepFrameTimes(const QString& extension);

// The sound's encoder for an output of `extension` (getAudioCodec), and "-ar" with a rate the
// container takes where it cannot hold the input's (FLV's MP3: 44.1, 22.05 or 11.025 kHz only,
// so a phone's 8 kHz would make the muxer refuse the stream once the run has begun).
QStringList audioCodecArguments(const MediaInformation& info, const QString& extension);

// The trim-range row's text: two spaces, the start, " - " and the end as the trim editors show
// them (TrimTimes).
QString trimRangeText(std::chrono::microseconds start, std::chrono::microseconds end);

}  // namespace VideoToolFrame
