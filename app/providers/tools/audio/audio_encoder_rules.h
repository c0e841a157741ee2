#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

// What the encoder behind each audio format of audioFormatValues accepts, so that no offered
// choice makes ffmpeg refuse to start: the file extension a format is written with, the
// encoder arguments a container's default would get wrong, the sample rates the encoder writes
// and the bit rates it takes at a given rate and channel count. The values were measured on
// this system's ffmpeg (libmp3lame, aac, libvorbis, libopus, wmav2, ac3, dca).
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

}  // namespace AudioEncoderRules
