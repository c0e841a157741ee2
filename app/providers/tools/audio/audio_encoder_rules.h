#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

class MediaInformation;
struct AudioStream;

// What the encoder behind each audio format of audioFormatValues accepts, so that no offered
// choice makes ffmpeg refuse to start: the file extension a format is written with, the
// encoder arguments a container's default would get wrong, the sample rates the encoder writes,
// the channel counts it writes, the bit rates it takes at a given rate and channel count, and
// what the containers hold besides the sound (a cover; MP3 in MP4). The values were measured on
// this system's ffmpeg (libmp3lame, aac, libvorbis, libopus, wmav2, ac3, dca, alac, flac).
namespace AudioEncoderRules {

// The output extension: the format key, except ALAC and AAC, written into ".m4a". ffmpeg has no
// ".alac" muxer; a ".aac" file is a raw ADTS stream with no index and no place for tags, chapters
// or a cover, whose length players only estimate from its first frames (and seek by guess).
// AAC's own file is the MP4 audio file, which holds all of them and its exact length.
QString extensionFor(const QString& format);
// Arguments naming the encoder where the container's default is another one ("-c:a" "alac"
// for ALAC in ".m4a"); empty otherwise.
QStringList encoderArguments(const QString& format);
// The encoder of a PCM format for `source`'s samples: WAV and AIFF keep up to 24 bits of a
// lossless source of more than 16 ("-c:a" "pcm_s24le" / "pcm_s24be"), where ffmpeg's default
// writes 16. Empty for other formats, for 16 bits or less, for lossy sources (decoded to floats
// whose extra bits hold no more of the sound) and for an unknown source.
QStringList sampleDepthArguments(const QString& format, const AudioStream* source);
// Arguments that make the output carry the source's tags where its muxer leaves them out by
// default: the ID3 block of AIFF (its own chunks hold a title and a comment only), and the tags
// an Ogg file keeps on its stream (ffmpeg copies the container's tags, which are none there).
QStringList tagArguments(const QString& format, const MediaInformation& info);
// The source's bit rate in kbit/s, to keep as "the same as input": its first sound's, else the
// file's (which counts a cover too); 0 when unknown.
int sourceKbps(const MediaInformation& info);
// Whether the format's encoder is marked experimental and needs "-strict" "-2" (DTS).
bool isExperimental(const QString& format);

// Besides the formats of audioFormatValues, the rules know "flv": the MP3 the video tools write
// into FLV, whose header flags only 44.1, 22.05 and 11.025 kHz (the muxer refuses any other).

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

// "-ar" and the lowest rate the encoder writes at or above `sampleRate` (so that no sound the
// source holds is cut off), else its highest, where it cannot write `sampleRate`; empty otherwise
// and for an unknown rate (0). For a video container's sound ("flv").
QStringList keptSampleRateArguments(const QString& format, int sampleRate);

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
