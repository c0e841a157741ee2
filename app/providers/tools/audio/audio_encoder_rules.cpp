/*
 * Answers what the ffmpeg encoder of an output format accepts and moves a wished rate, bit rate or
 * channel count to one it takes. Formats are strings compared without regard to case; one that no
 * rule names passes as taking any sample rate and 32 to 320 kbit/s. The choices offered are the
 * shared value tables filtered by the encoder's limits, while the suited functions also fit a
 * source's own values. No state is kept between calls, so their order is free.
 */
#include "providers/tools/audio/audio_encoder_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "utils/task_helper/audio_stream.h"
#include "utils/task_helper/media_information.h"
#include "utils/value_tables.h"

namespace AudioEncoderRules {

namespace {

bool is(const QString& format, const char* key) { return format.compare(QLatin1String(key), Qt::CaseInsensitive) == 0; }

// The table's numeric keys, in table order ("copy" and the like left out).
QList<int> numericKeys(const ValueTable<AudioRateEntry>& table) {
  QList<int> values;
  for (const auto& [key, row] : table) {
    bool whole = false;
    const int value = key.toInt(&whole);
    if (whole) values << value;
  }
  return values;
}

QList<int> tableRates() { return numericKeys(audioSampleRateValues()); }

QList<int> tableBitrates() { return numericKeys(audioBitrateValues()); }

// The rates each encoder writes; empty when it writes any.
QList<int> encoderRates(const QString& format) {
  // The rate lists must stay in ascending order: keptSampleRateArguments takes the first entry
  // that is not below the source's rate.
  const QList<int> upTo48k = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
  if (is(format, "mp3") || is(format, "wma") || is(format, "dts")) return upTo48k;
  if (is(format, "opus")) return {8000, 12000, 16000, 24000, 48000};
  if (is(format, "ac3")) return {32000, 44100, 48000};
  if (is(format, "flv")) return {11025, 22050, 44100};
  if (is(format, "aac"))
    return {7350, 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000};
  return {};
}

// Vorbis writes higher rates too, but takes no bit rate there: the pickers stop at 48 kHz.
bool offersRate(const QString& format, int rate) {
  const QList<int> written = encoderRates(format);
  if (!written.isEmpty()) return written.contains(rate);
  return !is(format, "ogg") || rate <= 48000;
}

// The DTS encoder needs a frame of at least 132 bits plus 1389 per channel; a frame carries
// 512 samples, its size in bits rounded up to a multiple of 32.
bool dtsTakes(int kbps, int sampleRate, int channels) {
  // Adding `sampleRate - 1` rounds the division up. Stereo at 48 kHz needs 132 + 2778 = 2910 bits:
  // 256 kbit/s gives 2731, aligned to 2752, and fails; 320 kbit/s gives 3414, aligned to 3424, and
  // passes.
  const long long frameBits = (static_cast<long long>(kbps) * 1000 * 512 + sampleRate - 1) / sampleRate;
  const long long aligned = (frameBits + 31) / 32 * 32;
  return aligned >= 132 + 1389LL * channels;
}

// libvorbis's managed bit rates, measured per rate with one and with two channels (more
// channels are taken as two).
std::optional<BitrateRange> vorbisRange(int sampleRate, int channels) {
  // No range means that suitedBitrate gives no value, so a 96 kHz Vorbis output runs without
  // "-b:a".
  if (sampleRate > 48000) return std::nullopt;
  const bool mono = channels <= 1;
  if (sampleRate <= 22050) return mono ? BitrateRange{32, 64} : BitrateRange{32, 160};
  if (sampleRate <= 32000) return mono ? BitrateRange{32, 160} : BitrateRange{64, 320};
  return mono ? BitrateRange{32, 224} : BitrateRange{64, 320};
}

}  // namespace

QString extensionFor(const QString& format) {
  return is(format, "alac") || is(format, "aac") ? QStringLiteral("m4a") : format.toLower();
}

QStringList encoderArguments(const QString& format) {
  // For an m4a file ffmpeg would pick its AAC encoder, so ALAC has to be named. The other formats
  // get their encoder from the file extension.
  if (is(format, "alac")) return {QStringLiteral("-c:a"), QStringLiteral("alac")};
  return {};
}

QStringList sampleDepthArguments(const QString& format, const AudioStream* source) {
  // ffmpeg writes 16-bit PCM to WAV and AIFF by default, which would cut a deeper lossless source.
  // The codec is checked besides the sample format because lossy decoders give floats too.
  if (!source || !(is(format, "wav") || is(format, "aiff"))) return {};
  static const QStringList lossless{QStringLiteral("flac"), QStringLiteral("alac"), QStringLiteral("wavpack"),
                                    QStringLiteral("ape"),  QStringLiteral("tta"),  QStringLiteral("truehd"),
                                    QStringLiteral("mlp"),  QStringLiteral("tak")};
  const QString& codec = source->codec_name;
  const bool exact = lossless.contains(codec) || codec.startsWith(QLatin1String("pcm_")) ||
                     codec.startsWith(QLatin1String("dsd_"));
  // What the decoder gives: 32-bit integers for 24 or 32 bits, floats for float PCM and DSD.
  static const QStringList deep{QStringLiteral("s32"), QStringLiteral("s32p"), QStringLiteral("s64"),
                                QStringLiteral("s64p"), QStringLiteral("flt"), QStringLiteral("fltp"),
                                QStringLiteral("dbl"), QStringLiteral("dblp")};
  if (!exact || !deep.contains(source->sample_fmt.value_or(QString()))) return {};
  // WAV stores its samples little-endian, AIFF big-endian. A 24-bit FLAC, decoded as s32, gets
  // here; a 16-bit one, decoded as s16, has returned above.
  return {QStringLiteral("-c:a"), is(format, "wav") ? QStringLiteral("pcm_s24le") : QStringLiteral("pcm_s24be")};
}

QStringList tagArguments(const QString& format, const MediaInformation& info) {
  QStringList args;
  if (is(format, "aiff")) args << QStringLiteral("-write_id3v2") << QStringLiteral("1");
  if (info.fileFormatInfo.format_name == QLatin1String("ogg") && info.firstAudioStream()) {
    // Ogg keeps its tags on the audio stream; this copies them to the file level, where the other
    // containers expect them.
    args << QStringLiteral("-map_metadata:g") << QStringLiteral("0:s:a:0");
  }
  return args;
}

int sourceKbps(const MediaInformation& info) {
  const AudioStream* audio = info.firstAudioStream();
  bool read = false;
  double bitsPerSecond = audio && audio->bit_rate ? audio->bit_rate->toDouble(&read) : 0;
  // The rate of the whole file stands in when the stream's own is missing, unreadable or not
  // positive. With neither, the result is 0, which suitedArguments takes as unknown.
  if (!read || bitsPerSecond <= 0) bitsPerSecond = static_cast<double>(info.bitrate().value_or(0));
  // Above any encoder's most, and far from an int's.
  return static_cast<int>(std::clamp(std::round(bitsPerSecond / 1000), 0.0, 100000.0));
}

bool isExperimental(const QString& format) { return is(format, "dts"); }

QList<int> sampleRates(const QString& format) {
  QList<int> rates;
  for (int rate : tableRates()) {
    if (offersRate(format, rate)) rates << rate;
  }
  return rates;
}

QStringList sampleRateKeys(const QString& format) {
  QStringList keys{QStringLiteral("copy")};
  for (int rate : sampleRates(format)) keys << QString::number(rate);
  return keys;
}

QString offeredSampleRateKey(const QString& format, const QString& key) {
  bool whole = false;
  const int wished = key.toInt(&whole);
  const QList<int> offered = sampleRates(format);
  // Without an offered rate there is nothing to move to, so the key is returned as it came, just
  // like "copy" or a rate already on offer.
  if (!whole || offered.isEmpty() || offered.contains(wished)) return key;
  int best = offered.front();
  for (int rate : offered) {
    const int distance = std::abs(rate - wished);
    const int bestDistance = std::abs(best - wished);
    if (distance < bestDistance || (distance == bestDistance && rate > best)) best = rate;
  }
  return QString::number(best);
}

// Wider than offersRate: a 96 kHz source may keep its rate in Vorbis, though the pickers do not
// offer it.
bool writesSampleRate(const QString& format, int rate) {
  const QList<int> written = encoderRates(format);
  return written.isEmpty() || written.contains(rate);
}

int suitedSampleRate(const QString& format, int wished) {
  const QList<int> written = encoderRates(format);
  if (written.isEmpty() || written.contains(wished)) return wished;
  int best = written.front();
  for (int rate : written) {
    const int distance = std::abs(rate - wished);
    const int bestDistance = std::abs(best - wished);
    // On a tie the higher rate wins: 20000 Hz into Opus lies 4000 from both 16000 and 24000, and
    // 24000 is taken.
    if (distance < bestDistance || (distance == bestDistance && rate > best)) best = rate;
  }
  return best;
}

bool ignoresBitrate(const QString& format) {
  return is(format, "flac") || is(format, "wav") || is(format, "alac") || is(format, "aiff");
}

std::optional<BitrateRange> bitrateRange(const QString& format, int sampleRate, int channels) {
  const int count = std::max(channels, 1);
  if (is(format, "ogg")) return vorbisRange(sampleRate, count);
  // One channel is limited to 256 kbit/s; from two on, the cap of 320 applies.
  if (is(format, "opus")) return BitrateRange{32, std::min(320, 256 * count)};
  if (is(format, "dts")) {
    for (int kbps : tableBitrates()) {
      // The first table value that fits becomes the minimum, which relies on the table being in
      // ascending order. A rate below 1 is raised to 1, as dtsTakes divides by it.
      if (dtsTakes(kbps, std::max(sampleRate, 1), count)) return BitrateRange{kbps, 320};
    }
    return std::nullopt;
  }
  return BitrateRange{32, 320};
}

QList<int> channelCounts(const QString& format) {
  if (is(format, "mp3") || is(format, "wma")) return {1, 2};
  // libopus takes the Vorbis layouts only: no 2.1, 3.0 or 4.0.
  if (is(format, "opus")) return {1, 2, 5, 6, 7, 8};
  if (is(format, "ac3")) return {1, 2, 3, 4, 5, 6};
  if (is(format, "dts")) return {1, 2, 4, 5, 6};
  // Empty means no limit: suitedChannels then keeps the source's count.
  if (is(format, "wav") || is(format, "aiff")) return {};
  return {1, 2, 3, 4, 5, 6, 7, 8};  // aac, flac, ogg, alac
}

int suitedChannels(const QString& format, int channels) {
  const QList<int> counts = channelCounts(format);
  if (channels <= 0 || counts.isEmpty() || counts.contains(channels)) return channels;
  int best = counts.front();
  for (int count : counts) {
    // Ends on the largest count not above the source's, so sound is mixed down rather than spread
    // over more channels: 3 channels into Opus become 2, and 8 into AC-3 become 6. This needs the
    // counts in ascending order.
    if (count <= channels) best = count;
  }
  return best;
}

QStringList channelArguments(const QString& format, int channels) {
  if (channels <= 0) return {};
  const int suited = suitedChannels(format, channels);
  // Above two channels "-ac" is written even if the count stays the same, because a count does not
  // settle the layout: ffmpeg then converts to its default layout for that number.
  if (suited == channels && channels <= 2) return {};
  return {QStringLiteral("-ac"), QString::number(suited)};
}

QStringList sampleRateArguments(const QString& format, int sampleRate) {
  if (sampleRate <= 0 || writesSampleRate(format, sampleRate)) return {};
  return {QStringLiteral("-ar"), QString::number(suitedSampleRate(format, sampleRate))};
}

QStringList keptSampleRateArguments(const QString& format, int sampleRate) {
  if (sampleRate <= 0 || writesSampleRate(format, sampleRate)) return {};
  const QList<int> written = encoderRates(format);
  // Goes up to the next written rate where suitedSampleRate would take the nearest: 32000 Hz into
  // FLV gives 44100 here, but 22050 there. A source above the whole list gets the highest entry,
  // so 96000 Hz into MP3 gives 48000.
  const auto above = std::find_if(written.begin(), written.end(), [&](int rate) { return rate >= sampleRate; });
  const int kept = above != written.end() ? *above : *std::max_element(written.begin(), written.end());
  return {QStringLiteral("-ar"), QString::number(kept)};
}

bool mp4Carries(const QString& codec, int sampleRate) {
  static const QStringList anyRate{QStringLiteral("aac"), QStringLiteral("alac"), QStringLiteral("ac3"),
                                   QStringLiteral("eac3"), QStringLiteral("opus")};
  if (anyRate.contains(codec)) return true;
  // MPEG-2.5 (8 to 12 kHz) has no MP4 object type: the muxer refuses the header.
  return codec == QLatin1String("mp3") && sampleRate >= 16000;
}

bool holdsCover(const QString& extension) {
  return is(extension, "mp3") || is(extension, "m4a") || is(extension, "flac");
}

QStringList coverArguments(const MediaInformation& info, int inputIndex, const QString& extension) {
  // Expects a file extension, not a format key: "alac" would be turned down here, which is why
  // streamArguments passes the result of extensionFor.
  if (!holdsCover(extension)) return {};
  for (const auto& [key, stream] : info.videoStreams) {
    if (!stream.attachedPicture) continue;
    // JPEG and PNG covers are copied untouched; a picture in another codec is encoded as PNG.
    const bool copied = stream.codec_name == QLatin1String("mjpeg") || stream.codec_name == QLatin1String("png");
    // The map names the stream by its index in the input, while "v:0" counts the output's video
    // streams. The cover must therefore be the first picture mapped.
    return {QStringLiteral("-map"),
            QStringLiteral("%1:%2").arg(inputIndex).arg(stream.index),
            QStringLiteral("-c:v"),
            copied ? QStringLiteral("copy") : QStringLiteral("png"),
            QStringLiteral("-disposition:v:0"),
            QStringLiteral("attached_pic")};
  }
  return {};
}

std::optional<int> suitedBitrate(const QString& format, int wishedKbps, int sampleRate, int channels) {
  // Such an encoder has no use for a bit rate, so the wish passes through without a range check.
  if (ignoresBitrate(format)) return wishedKbps;
  const std::optional<BitrateRange> range = bitrateRange(format, sampleRate, channels);
  // The DTS range can be inverted when the first table value that fits lies above 320; that counts
  // as no range.
  if (!range || range->minimum > range->maximum) return std::nullopt;
  // A value inside the range is kept even if the table lacks it, so a 130 kbit/s source stays at
  // 130 for MP3.
  if (wishedKbps >= range->minimum && wishedKbps <= range->maximum) return wishedKbps;
  // The nearest table value inside the range.
  std::optional<int> best;
  for (int kbps : tableBitrates()) {
    if (kbps < range->minimum || kbps > range->maximum) continue;
    // The strict comparison keeps the earlier table entry on a tie. If the range holds no table
    // value, the result stays empty and suitedArguments leaves out "-b:a".
    if (!best || std::abs(kbps - wishedKbps) < std::abs(*best - wishedKbps)) best = kbps;
  }
  return best;
}

}  // namespace AudioEncoderRules
