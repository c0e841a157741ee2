/*
 * Pins the rows of the lookup tables for containers, codecs, ratios, audio settings, waveforms and
 * image formats. A typical test takes a table from its accessor, compares keys() with the full
 * expected list, then reads one field down the rows through column or checks a single row through
 * find. Because whole ordered lists are compared, a row that is added, dropped or moved fails just
 * as a renamed one does. The codec test instead inverts a table, asking for each container which
 * codecs name it.
 */
#include "utils/value_tables.h"

#include <gtest/gtest.h>

#include "records/probe_json.h"

namespace {

// Takes a pointer to member, so one helper serves tables with different row types; the field must
// be something a QStringList accepts, and the result follows table order.
template <class Entry, class Field>
QStringList column(const ValueTable<Entry>& table, Field field) {
  QStringList out;
  for (const auto& [key, row] : table) out << row.*field;
  return out;
}

// The link is stored on the codec row, so this scans the codecs and keeps those whose
// supportedFormats has the container. The result is in codec table order, not by preference:
// "webm" gives vp8 first although its default codec is vp9.
QStringList codecsOffered(const QString& container) {
  QStringList out;
  for (const auto& [key, row] : videoCodecValues()) {
    if (row.supportedFormats.contains(container)) out << key;
  }
  return out;
}

}  // namespace

TEST(ValueTables, VideoContainersInOrderWithTheirDefaultCodecs) {
  const auto& t = videoFormatValues();
  EXPECT_EQ(t.keys(), QStringList({"copy", "mp4", "mkv", "avi", "mov", "flv", "webm"}));
  EXPECT_EQ(column(t, &VideoFormatEntry::name), QStringList({"Same as input", "MP4", "MKV", "AVI", "MOV", "FLV", "WebM"}));
  EXPECT_EQ(column(t, &VideoFormatEntry::defaultCodec),
            QStringList({"copy", "h264", "h264", "mpeg4", "h264", "h264", "vp9"}));
  for (const auto& [key, row] : t) EXPECT_EQ(key, row.value);
}

TEST(ValueTables, VideoCodecsInOrderWithTheirLabels) {
  const auto& t = videoCodecValues();
  EXPECT_EQ(t.keys(), QStringList({"h264", "h265", "vp8", "vp9", "av1", "mpeg4", "mpeg2", "prores"}));
  EXPECT_EQ(column(t, &VideoCodecEntry::name),
            QStringList({"H264", "H265", "VP8", "VP9", "AV1", "MPEG4", "MPEG2", "ProRes"}));
  EXPECT_EQ(t.find("h265")->subtitle, t.find("vp9")->subtitle);
  EXPECT_EQ(t.find("prores")->subtitle, "Very fast, high quality, large files");
  // The "copy" container names "copy" as its default codec, yet the codec table has no such row,
  // so looking that default up here finds nothing.
  EXPECT_FALSE(t.contains("copy"));
}

TEST(ValueTables, CodecsOfferedPerContainer) {
  const struct {
    const char* container;
    QStringList codecs;
  } cases[] = {
      {"mp4", {"h264", "h265", "vp9", "av1", "mpeg4", "mpeg2"}},  // no VP8: the MP4 muxer refuses it
      {"mkv", {"h264", "h265", "vp8", "vp9", "av1", "mpeg4", "mpeg2", "prores"}},
      {"avi", {"h264", "mpeg4", "mpeg2"}},
      {"mov", {"h264", "h265", "mpeg4", "mpeg2", "prores"}},
      {"flv", {"h264", "mpeg4"}},
      {"webm", {"vp8", "vp9", "av1"}},
      {"copy", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(codecsOffered(c.container), c.codecs) << c.container;
}

// The values have mixed types: "Auto" stays text, ratios that divide evenly are Int (2:1 is 2),
// and 16:9 is a Double. The doubles are compared exactly, so a table entry rounded to 1.78 would
// fail.
TEST(ValueTables, RatiosKeyedByNameWithWholeRealAndAutoValues) {
  const auto& t = videoRatioValues();
  EXPECT_EQ(t.keys(), QStringList({"Auto", "1:1", "4:5", "16:9", "9:16", "2:1", "3:2", "5:4", "21:9", "4:3"}));
  EXPECT_EQ(t.find("Auto")->value, QVariant(QStringLiteral("Auto")));
  EXPECT_EQ(t.find("1:1")->value.typeId(), QMetaType::Int);
  EXPECT_EQ(t.find("2:1")->value.typeId(), QMetaType::Int);
  EXPECT_EQ(t.find("16:9")->value.typeId(), QMetaType::Double);
  EXPECT_EQ(t.find("16:9")->value.toDouble(), 1.7777777777777777);
  EXPECT_EQ(t.find("21:9")->value.toDouble(), 2.3333333333333335);
  EXPECT_EQ(t.find("4:3")->value.toDouble(), 1.3333333333333333);
  EXPECT_EQ(t.find("4:5")->value.toDouble(), 0.8);
  // Here the key repeats the label; it can't repeat the value, since 16:9 holds a number.
  for (const auto& [key, row] : t) EXPECT_EQ(key, row.name);
}

TEST(ValueTables, AudioFormatsInOrder) {
  const auto& t = audioFormatValues();
  EXPECT_EQ(t.keys(), QStringList({"mp3", "aac", "flac", "wav", "ogg", "opus", "wma", "alac", "aiff", "ac3", "dts"}));
  EXPECT_EQ(column(t, &AudioFormatEntry::name),
            QStringList({"MP3", "AAC", "FLAC", "WAV", "OGG", "Opus", "WMA", "ALAC", "AIFF", "AC3", "DTS"}));
}

TEST(ValueTables, SampleRatesAndBitratesKeyedByTheirValueAsText) {
  const auto& rates = audioSampleRateValues();
  EXPECT_EQ(rates.keys(),
            QStringList({"copy", "22050", "32000", "44100", "48000", "88200", "96000", "176400", "192000"}));
  EXPECT_EQ(rates.find("44100")->name, "44.1 kHz");
  // A numeric setting is turned into its key with QString::number, so 44100 finds the row "44100".
  EXPECT_EQ(rates.find(QString::number(44100))->value.toInt(), 44100);
  EXPECT_EQ(rates.find("copy")->name, "Same as input");
  EXPECT_EQ(rates.find("copy")->value, QVariant(QStringLiteral("copy")));
  EXPECT_EQ(rates.find("192000")->subtitle, "Very high-resolution audio, used in mastering");

  const auto& bitrates = audioBitrateValues();
  EXPECT_EQ(bitrates.keys(), QStringList({"copy", "32", "64", "96", "128", "160", "192", "224", "256", "320"}));
  EXPECT_EQ(bitrates.find("copy")->name, "Same as input");
  EXPECT_EQ(bitrates.find("256")->subtitle, "High quality, iTunes");
  // Both tables follow one rule: the key is the value's text form, which covers the integer rows
  // as well as the textual "copy".
  for (const auto* table : {&rates, &bitrates}) {
    for (const auto& [key, row] : *table) EXPECT_EQ(key, row.value.toString());
  }
  // The label's figure is not a key: 44.1 kHz is stored under "44100", and find answers an unknown
  // key with a null pointer.
  EXPECT_EQ(rates.find("44.1"), nullptr);
}

TEST(ValueTables, WaveformModesAndShapes) {
  EXPECT_EQ(waveModes().keys(), QStringList({"point", "cline", "line", "p2p"}));
  EXPECT_EQ(column(waveModes(), &WaveModeEntry::asset), QStringList({"point.png", "cline.png", "line.png", "p2p.png"}));
  EXPECT_EQ(waveModes().find("p2p")->title, "P2P Mode - Point-to-Point");
  EXPECT_EQ(waveType().keys(), QStringList({"horizontal", "circle"}));
  EXPECT_EQ(column(waveType(), &WaveTypeEntry::name), QStringList({"Horizontal Line", "Circle"}));
}

// The two tables share keys but not labels or order: "webp" reads "WEBP" in the general table and
// "WebP" in the compression one, which also leaves out bmp and tiff.
TEST(ValueTables, ImageFormatsDifferInTheWebPLabel) {
  EXPECT_EQ(imageFormats().keys(), QStringList({"png", "jpg", "jpeg", "webp", "bmp", "tiff"}));
  EXPECT_EQ(column(imageFormats(), &ImageFormatEntry::name), QStringList({"PNG", "JPG", "JPEG", "WEBP", "BMP", "TIFF"}));
  EXPECT_EQ(bestForCompressimageFormats().keys(), QStringList({"jpg", "jpeg", "webp", "png"}));
  EXPECT_EQ(bestForCompressimageFormats().find("webp")->name, "WebP");
  EXPECT_EQ(bestForCompressimageFormats().find("png")->subtitle, "Lossless, best for graphics with transparency");
  EXPECT_FALSE(bestForCompressimageFormats().contains("copy"));
}
