/*
 * Holds the fixed choices for video, audio, waveform and image settings, each as a table from a
 * text key to an entry with its label and values. Every function builds its table once, on its
 * first call, and hands out a const reference to that same static object, so callers may keep the
 * reference but not change the table. The tables lean on each other through plain strings: formats
 * name codecs and codecs name formats, and nothing here checks that the two sides agree.
 */
#include "utils/value_tables.h"

// The last field names a codec by its key in videoCodecValues, and that codec's own format list
// includes this format: avi names mpeg4, and mpeg4 lists avi. Keep both sides in step when
// changing either. The exception is "copy", which has no entry in the codec table, so a lookup
// there must allow for it.
const ValueTable<VideoFormatEntry>& videoFormatValues() {
  static const ValueTable<VideoFormatEntry> table{
      {"copy", {"copy", "Same as input", "copy"}}, {"mp4", {"mp4", "MP4", "h264"}},
      {"mkv", {"mkv", "MKV", "h264"}},             {"avi", {"avi", "AVI", "mpeg4"}},
      {"mov", {"mov", "MOV", "h264"}},             {"flv", {"flv", "FLV", "h264"}},
      {"webm", {"webm", "WebM", "vp9"}},
  };
  return table;
}

// The list closing each entry holds keys of videoFormatValues, the formats the codec is offered
// for. A misspelt key would still compile and simply match no format. "copy" appears in none of
// the lists.
const ValueTable<VideoCodecEntry>& videoCodecValues() {
  // VP8 is not offered for MP4: ffmpeg's MP4 muxer refuses VP8.
  static const ValueTable<VideoCodecEntry> table{
      {"h264", {"H264", "h264", "Fast, good quality, moderate compression", {"mp4", "mkv", "avi", "mov", "flv"}}},
      {"h265", {"H265", "h265", "Slower, better quality and compression", {"mp4", "mkv", "mov"}}},
      {"vp8", {"VP8", "vp8", "Fast, decent quality, less compression", {"webm", "mkv"}}},
      {"vp9", {"VP9", "vp9", "Slower, better quality and compression", {"webm", "mkv", "mp4"}}},
      {"av1", {"AV1", "av1", "Slow, best quality and compression", {"mp4", "mkv", "webm"}}},
      {"mpeg4", {"MPEG4", "mpeg4", "Fast, lower compression", {"mp4", "mkv", "avi", "mov", "flv"}}},
      {"mpeg2", {"MPEG2", "mpeg2", "Fast, poor compression", {"mp4", "mkv", "avi", "mov"}}},
      {"prores", {"ProRes", "prores", "Very fast, high quality, large files", {"mov", "mkv"}}},
  };
  return table;
}

// The value is width divided by height, so 4:5 is 0.8 and 9:16 is 0.5625. Its type varies: "Auto"
// holds a string, 1:1 and 2:1 hold an int, the others a double. Test for "Auto" before converting,
// since QVariant turns that text into the number 0.
const ValueTable<RatioEntry>& videoRatioValues() {
  static const ValueTable<RatioEntry> table{
      {"Auto", {"Auto", QVariant(QStringLiteral("Auto"))}},
      {"1:1", {"1:1", QVariant(1)}},
      {"4:5", {"4:5", QVariant(0.8)}},
      {"16:9", {"16:9", QVariant(16.0 / 9.0)}},
      {"9:16", {"9:16", QVariant(0.5625)}},
      {"2:1", {"2:1", QVariant(2)}},
      {"3:2", {"3:2", QVariant(1.5)}},
      {"5:4", {"5:4", QVariant(1.25)}},
      {"21:9", {"21:9", QVariant(21.0 / 9.0)}},
      {"4:3", {"4:3", QVariant(4.0 / 3.0)}},
  };
  return table;
}

const ValueTable<AudioFormatEntry>& audioFormatValues() {
  static const ValueTable<AudioFormatEntry> table{
      {"mp3", {"mp3", "MP3"}},   {"aac", {"aac", "AAC"}},   {"flac", {"flac", "FLAC"}}, {"wav", {"wav", "WAV"}},
      {"ogg", {"ogg", "OGG"}},   {"opus", {"opus", "Opus"}}, {"wma", {"wma", "WMA"}},   {"alac", {"alac", "ALAC"}},
      {"aiff", {"aiff", "AIFF"}}, {"ac3", {"ac3", "AC3"}},   {"dts", {"dts", "DTS"}},
  };
  return table;
}

// Keys are the rate in hertz as text and the values the same number as an int, while the label
// shows kilohertz: "44100", 44100 and "44.1 kHz". For "copy" the value is a string, so a reader
// must tell it apart before taking a number.
const ValueTable<AudioRateEntry>& audioSampleRateValues() {
  static const ValueTable<AudioRateEntry> table{
      {"copy", {"Same as input", QVariant(QStringLiteral("copy")), "Keep the same, no conversion"}},
      {"22050", {"22.05 kHz", QVariant(22050), "Low quality, voice or speech"}},
      {"32000", {"32 kHz", QVariant(32000), "FM radio quality"}},
      {"44100", {"44.1 kHz", QVariant(44100), "CD quality, standard for music"}},
      {"48000", {"48 kHz", QVariant(48000), "Standard for video and professional audio"}},
      {"88200", {"88.2 kHz", QVariant(88200), "High-resolution audio, used in some professional contexts"}},
      {"96000", {"96 kHz", QVariant(96000), "High-resolution audio, professional music production"}},
      {"176400", {"176.4 kHz", QVariant(176400), "Very high-resolution audio"}},
      {"192000", {"192 kHz", QVariant(192000), "Very high-resolution audio, used in mastering"}},
  };
  return table;
}

// Values count kilobits, not bits: 128 stands for 128 kbps, so the unit has to be added wherever
// the number is used. As with the sample rates, "copy" holds a string instead of an int.
const ValueTable<AudioRateEntry>& audioBitrateValues() {
  static const ValueTable<AudioRateEntry> table{
      {"copy", {"Same as input", QVariant(QStringLiteral("copy")), "Keep the same, no conversion"}},
      {"32", {"32 kbps", QVariant(32), "Low quality, for voice"}},
      {"64", {"64 kbps", QVariant(64), "Low quality, voice or low-bandwidth"}},
      {"96", {"96 kbps", QVariant(96), "Low quality, low-bandwidth music"}},
      {"128", {"128 kbps", QVariant(128), "Standard MP3 quality"}},
      {"160", {"160 kbps", QVariant(160), "Better than 128 kbps, streaming"}},
      {"192", {"192 kbps", QVariant(192), "Medium to high quality"}},
      {"224", {"224 kbps", QVariant(224), "High quality, streaming"}},
      {"256", {"256 kbps", QVariant(256), "High quality, iTunes"}},
      {"320", {"320 kbps", QVariant(320), "Very high quality, near CD"}},
  };
  return table;
}

// The second field is a picture's bare file name, the key plus ".png", with no folder.
const ValueTable<WaveModeEntry>& waveModes() {
  static const ValueTable<WaveModeEntry> table{
      {"point", {"point", "point.png", "Point Mode - Precise Waveforms"}},
      {"cline", {"cline", "cline.png", "Cline Mode - Continuous Lines"}},
      {"line", {"line", "line.png", "Line Mode - Vertical Lines"}},
      {"p2p", {"p2p", "p2p.png", "P2P Mode - Point-to-Point"}},
  };
  return table;
}

const ValueTable<WaveTypeEntry>& waveType() {
  static const ValueTable<WaveTypeEntry> table{
      {"horizontal", {"horizontal", "Horizontal Line"}},
      {"circle", {"circle", "Circle"}},
  };
  return table;
}

// "jpg" and "jpeg" are separate choices, each with its own key, so code that treats JPEG specially
// has to match both.
const ValueTable<ImageFormatEntry>& imageFormats() {
  static const ValueTable<ImageFormatEntry> table{
      {"png", {"png", "PNG"}},   {"jpg", {"jpg", "JPG"}}, {"jpeg", {"jpeg", "JPEG"}},
      {"webp", {"webp", "WEBP"}}, {"bmp", {"bmp", "BMP"}}, {"tiff", {"tiff", "TIFF"}},
  };
  return table;
}

// Each key here is also a key of imageFormats, but bmp and tiff are left out. The labels are
// separate texts and may differ: webp reads "WebP" here and "WEBP" there, so compare keys, not
// labels.
const ValueTable<CompressImageFormatEntry>& bestForCompressimageFormats() {
  static const ValueTable<CompressImageFormatEntry> table{
      {"jpg", {"jpg", "JPG", "Best for photos, good compression"}},
      {"jpeg", {"jpeg", "JPEG", "Same as JPG, widely supported"}},
      {"webp", {"webp", "WebP", "Excellent compression, modern format"}},
      {"png", {"png", "PNG", "Lossless, best for graphics with transparency"}},
  };
  return table;
}
