#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

class MediaInformation;

// What the encoder behind each audio format of audioFormatValues accepts, so that no offered
// choice makes ffmpeg refuse to start: the file extension a format is written with, the
// encoder arguments a container's default would get wrong, the sample rates the encoder writes,
// the channel counts it writes, the bit rates it takes at a given rate and channel count, and
// what the containers hold besides the sound (a cover; MP3 in MP4). The values were measured on
// this system's ffmpeg (libmp3lame, aac, libvorbis, libopus, wmav2, ac3, dca, alac, flac).
namespace AudioEncoderRules {

// The output extension: the format key, except ALAC, which ffmpeg writes into ".m4a" (it has
// no ".alac" muxer).
QString extensionFor(const QString& format);
// Arguments naming the encoder where the container's default is another one ("-c:a" "alac"
// for ALAC in ".m4a"); empty otherwise.
QStringList encoderArguments(const QString& format);
// Whether the format's encoder is marked experimental and needs "-strict" "-2" (DTS).
bool isExperimental(const QString& format);

// The sample rates (Hz) of audioSampleRateValues offered for the format, in table order: those
// its encoder writes (for Vorbis, which takes no bit rate above 48 kHz, those up to 48 kHz).
QList<int> sampleRates(const QString& format);
// The table keys of those rates, after "copy".
QStringList sampleRateKeys(const QString& format);
// A sample-rate key as a picker of `format` keeps it: "copy" and the offered rates as they
// are, any other rate as the nearest offered one.
QString offeredSampleRateKey(const QString& format, const QString& key);
// Whether the encoder writes `rate` as it is.
bool writesSampleRate(const QString& format, int rate);
// The rate the encoder writes for a wished one: the wish when it can, else the nearest rate it
// can (the higher one of two as near). This is also what ffmpeg picks when no rate is given.
int suitedSampleRate(const QString& format, int wished);

// Whether the encoder is lossless and ignores a bit rate.
bool ignoresBitrate(const QString& format);
// The bit rates (kbit/s) the encoder takes at `sampleRate` Hz with `channels` channels:
// [minimum, maximum]; nothing when it takes none of the table's values.
struct BitrateRange {
  int minimum = 0;
  int maximum = 0;
};
std::optional<BitrateRange> bitrateRange(const QString& format, int sampleRate, int channels);
// The bit rate to ask for: the wish when the encoder takes it (or ignores bit rates), else the
// nearest value of audioBitrateValues it takes; nothing when it takes none (ffmpeg then uses
// the encoder's default).
std::optional<int> suitedBitrate(const QString& format, int wishedKbps, int sampleRate, int channels);

// The channel counts the format's encoder writes when asked with "-ac" (none past 8 measured);
// empty for PCM, which writes any.
QList<int> channelCounts(const QString& format);
// The count the encoder writes `channels` as: the count itself when it takes it (or it is
// unknown, 0), else the most it takes below it (stereo for 5.1 in WMA or 4.0 in Opus).
int suitedChannels(const QString& format, int channels);
// "-ac" and the suited count for `channels` of input, where ffmpeg's own choice would fail (WMA
// and Opus refuse what they do not take) or lose a channel (a layout the encoder does not list):
// for a count the encoder does not take, and for any count above two. Empty for mono, stereo and
// an unknown count (0).
QStringList channelArguments(const QString& format, int channels);
// "-ar" and the nearest rate the encoder writes where it cannot write `sampleRate` (WMA refuses
// a rate above 48 kHz where the others pick one); empty otherwise and for an unknown rate (0).
QStringList sampleRateArguments(const QString& format, int sampleRate);

// Whether an MP4 file takes an audio stream of `codec` (ffprobe's name) at `sampleRate` Hz as it
// is ("-c:a copy") for players to read: AAC, ALAC, AC-3, E-AC-3 and Opus at any rate, MP3 from
// 16 kHz up. (The muxer also writes Vorbis, under a private type hardly any player reads.)
bool mp4Carries(const QString& codec, int sampleRate);

// Whether a file of `extension` holds a cover picture as ffmpeg writes it: MP3 (ID3), M4A
// (MP4 "covr") and FLAC. Ogg and WMA files written by ffmpeg would make it a video stream, the
// others have no place for it.
bool holdsCover(const QString& extension);
// The arguments that carry the cover of input `inputIndex` (its first attached picture in
// `info`) into an output of `extension` as the output's attached picture: mapped, copied when a
// JPEG or PNG (what the three containers take), else made a PNG. Empty when the input has no
// cover or the output holds none; the caller then keeps every picture out.
QStringList coverArguments(const MediaInformation& info, int inputIndex, const QString& extension);

}  // namespace AudioEncoderRules
