/*
 * Checks how the tools' option records turn into JSON and back, how strictly they read, and what
 * clearOptions() leaves in them. recordCases() builds a table with one row per record kind, and
 * the first three tests walk the whole table, so a new kind gets its key order, null and
 * round-trip checks from one added row. The strict tests keep tables of their own, pairing a
 * reading lambda with the key path that the JsonReadError must carry. The remaining tests spell
 * out single records: trims, number kinds, clearing, crop size and audio tags. Records are largely
 * filled by brace lists in field order, so moving a field in a struct changes what these tests
 * mean.
 */
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/audio_converter_options.h"
#include "models/audio_extractor_options.h"
#include "models/audio_merger_options.h"
#include "models/audio_metadata_options.h"
#include "models/audio_waveform_options.h"
#include "models/change_speed_options.h"
#include "models/compressor_options.h"
#include "models/converter_options.h"
#include "models/gif_maker_options.h"
#include "models/image_compressor_options.h"
#include "models/image_converter_options.h"
#include "models/image_editor_options.h"
#include "models/image_gif_compressor_options.h"
#include "models/image_resizer_options.h"
#include "models/image_with_size.h"
#include "models/output_file.h"
#include "models/video_flip_rotate_options.h"
#include "models/video_merger_options.h"
#include "models/video_resizer_options.h"
#include "records/probe_json.h"

using namespace std::chrono;
using json_read::JsonReadError;
using records_test::keysOf;
using Keys = std::vector<std::string>;

namespace {

// Gets the nested media information of the two merger rows by reading a small probe report, so
// both rows depend on MediaInformation::fromJson accepting it. Size and duration are text in such
// a report, while the stream index is a number.
MediaInformation smallInfo() {
  return MediaInformation::fromJson(Json::parse(
      R"({"format": {"filename": "/in/a.mp4", "format_name": "mp4", "format_long_name": "MP4", "size": "10",
                     "duration": "1.5"},
          "streams": [{"index": 0, "codec_name": "aac", "codec_long_name": "AAC", "codec_type": "audio"}],
          "chapters": []})"));
}

// One record kind: a record with every field set, its key order, and its JSON round trip.
struct RecordCase {
  // Printed with each failed expectation, as the loops report the same source line for every row.
  std::string name;
  // Writes a default-constructed record. It is unset for ImageWithSize, so test it before calling:
  // an empty std::function throws std::bad_function_call.
  std::function<Json()> emptyJson;
  // Writes the filled record. The lambda owns a copy of that record, so it stays usable after
  // recordCases() has returned.
  std::function<Json()> fullJson;
  // Must hold a callable in every row, because the round-trip test calls it without a check.
  std::function<bool(const Json&)> roundTrips;  // fromJson(json).toJson() == json
  // Top-level keys in writing order. Nested objects such as inputInfo or backgroundImage are
  // listed by their own key only, without the keys inside them.
  Keys keys;
};

// Hides the record type behind one function signature, so that rows of different types fit in the
// same vector. R needs a static fromJson and a toJson. An exception from fromJson is not turned
// into false; it leaves through the test.
template <class R>
std::function<bool(const Json&)> roundTrip() {
  return [](const Json& j) { return R::fromJson(j).toJson() == j; };
}

// Builds the table afresh on each call. The lambdas capture by value because the local records are
// gone when the rows are used. The brace lists follow field order, which is not always key order:
// VideoMergerOptions takes its track number 1 right after the delete flag, yet writes audioTrackNo
// last.
std::vector<RecordCase> recordCases() {
  std::vector<RecordCase> cases;

  // Field order and key order agree here, so "Default" lands in outputPath and "720p" in quality.
  ConverterOptions conv{true, "mp4", "h264", "Default", "720p", milliseconds(1500), milliseconds(4000)};
  cases.push_back({"ConverterOptions", [] { return ConverterOptions().toJson(); }, [=] { return conv.toJson(); },
                   roundTrip<ConverterOptions>(),
                   {"deleteOriginalFile", "formatConvertTo", "videoCodec", "outputPath", "quality", "start", "end"}});

  // A start of 0 ms is a set value, distinct from an absent one. The crf is text, the percentage a
  // number.
  CompressorOptions comp{false, "copy", "28", "Same as input", milliseconds(0), milliseconds(10), 80};
  cases.push_back({"CompressorOptions", [] { return CompressorOptions().toJson(); }, [=] { return comp.toJson(); },
                   roundTrip<CompressorOptions>(),
                   {"deleteOriginalFile", "formatConvertTo", "crf", "outputPath", "start", "end", "percentage"}});

  // Leaves start absent while end is set, so this row also covers a record that holds a null among
  // filled fields.
  ChangeSpeedOptions speed{"2.0", "/out", true, std::nullopt, milliseconds(3)};
  cases.push_back({"ChangeSpeedOptions", [] { return ChangeSpeedOptions().toJson(); },
                   [=] { return speed.toJson(); }, roundTrip<ChangeSpeedOptions>(),
                   {"speed", "outputPath", "deleteOriginalFile", "start", "end"}});

  // Track 2 differs from the 0 of an empty record; a reader that dropped the key would write 0
  // again and fail the round trip.
  AudioExtractorOptions ext{"mp3", "Default", false, 2, milliseconds(1), milliseconds(2)};
  cases.push_back({"AudioExtractorOptions", [] { return AudioExtractorOptions().toJson(); },
                   [=] { return ext.toJson(); }, roundTrip<AudioExtractorOptions>(),
                   {"format", "outputPath", "deleteOriginalFile", "trackNo", "start", "end"}});

  // The framerate is text because the field also accepts the word "copy", as the range test
  // further down shows.
  GifMakerOptions gif{"/out", "480p", "15", "high", true, milliseconds(0), milliseconds(2000)};
  cases.push_back({"GifMakerOptions", [] { return GifMakerOptions().toJson(); }, [=] { return gif.toJson(); },
                   roundTrip<GifMakerOptions>(),
                   {"outputPath", "resolution", "framerate", "quality", "deleteOriginalFile", "start", "end"}});

  // Carries a whole MediaInformation, so the round trip covers a nested record as well as plain
  // fields.
  VideoMergerOptions merge{"blur", "1080p", "mp4",     "16:9", "/in/a.mp4", "Same as first input",
                           true,   1,       smallInfo(), milliseconds(5), milliseconds(6)};
  cases.push_back({"VideoMergerOptions", [] { return VideoMergerOptions().toJson(); },
                   [=] { return merge.toJson(); }, roundTrip<VideoMergerOptions>(),
                   {"fit", "resolution", "format", "ratio", "inputPath", "inputInfo", "outputPath",
                    "deleteOriginalFile", "start", "end", "audioTrackNo"}});

  // The fit field holds either a colour, as here, or a word such as "blur". The delete flag is the
  // last field but is written before start and end.
  VideoReSizerOptions resize{1280, 720, "16:9", "#000000", "Default", milliseconds(1), milliseconds(2), false};
  cases.push_back({"VideoReSizerOptions", [] { return VideoReSizerOptions().toJson(); },
                   [=] { return resize.toJson(); }, roundTrip<VideoReSizerOptions>(),
                   {"width", "height", "ratio", "fit", "outputPath", "deleteOriginalFile", "start", "end"}});

  // The two flips have different values, so a reader that swapped them would fail the round trip.
  VideoFlipRotateOptions flip{"Default", false, 90, true, false, milliseconds(7), milliseconds(8)};
  cases.push_back({"VideoFlipRotateOptions", [] { return VideoFlipRotateOptions().toJson(); },
                   [=] { return flip.toJson(); }, roundTrip<VideoFlipRotateOptions>(),
                   {"outputPath", "deleteOriginalFile", "rotation", "flipHorizontal", "flipVertical", "start", "end"}});

  // The key is "biterate" in this record and "bitrate" in the audio merger. Keys are compared by
  // exact text, so the two are not interchangeable.
  AudioConverterOptions aconv{"mp3", "Default", "128", "44100", milliseconds(1), milliseconds(2), true};
  cases.push_back({"AudioConverterOptions", [] { return AudioConverterOptions().toJson(); },
                   [=] { return aconv.toJson(); }, roundTrip<AudioConverterOptions>(),
                   {"formatConvertTo", "outputPath", "biterate", "sampleRate", "start", "end", "deleteOriginalFile"}});

  // Input path and information come first in the struct and last in the JSON. The bitrate is text
  // and may be "copy".
  AudioMergerOptions amerge{"/in/a.mp3", smallInfo(), "mp3", "Same as first input", milliseconds(1),
                            milliseconds(2), "copy", "48000", false};
  cases.push_back({"AudioMergerOptions", [] { return AudioMergerOptions().toJson(); },
                   [=] { return amerge.toJson(); }, roundTrip<AudioMergerOptions>(),
                   {"format", "outputPath", "start", "end", "bitrate", "sampleRate", "deleteOriginalFile", "inputPath",
                    "inputInfo"}});

  // Every value is text, the year and the track and disc counts included, so "3" and "12" are
  // written as strings.
  AudioMetadataOptions meta{"removed", "T", "A", "Al", "AA", "G", "2024", "3", "12", "1", "2", "C", "Co"};
  cases.push_back({"AudioMetadataOptions", [] { return AudioMetadataOptions().toJson(); },
                   [=] { return meta.toJson(); }, roundTrip<AudioMetadataOptions>(),
                   {"artworkPath", "title", "artist", "album", "albumArtist", "genre", "year", "track", "totalTrackNo",
                    "tpaDiskNo", "tpaTotalDisks", "tcm", "comment"}});

  // The delete key is plural in this record, "deleteOriginalFiles". The picture is a nested object
  // with real sides, and it sits between the ratio and the delete flag in both orders.
  AudioWaveformOptions wave{1920,  1080, "#FFFFFF",  "cline", "circle",         "#000000", "16:9",
                            ImageWithSize{"/bg.png", 640.0, 480.0}, true, "Default", false,
                            milliseconds(1), milliseconds(2)};
  cases.push_back({"AudioWaveformOptions", [] { return AudioWaveformOptions().toJson(); },
                   [=] { return wave.toJson(); }, roundTrip<AudioWaveformOptions>(),
                   {"width", "height", "waveFormColors", "waveformMode", "waveformType", "background", "ratio",
                    "backgroundImage", "deleteOriginalFiles", "outputPath", "useImageSize", "start", "end"}});

  // The quality has to be one the reader accepts: 150 here would make the round trip throw instead
  // of returning false.
  ImageCompressorOptions icomp{"Default", 80, true, false, "webp"};
  cases.push_back({"ImageCompressorOptions", [] { return ImageCompressorOptions().toJson(); },
                   [=] { return icomp.toJson(); }, roundTrip<ImageCompressorOptions>(),
                   {"outputPath", "quality", "deleteOriginalFile", "preserveMetadata", "format"}});

  ImageConverterOptions iconv{"Default", "png", false};
  cases.push_back({"ImageConverterOptions", [] { return ImageConverterOptions().toJson(); },
                   [=] { return iconv.toJson(); }, roundTrip<ImageConverterOptions>(),
                   {"outputPath", "formatConvertTo", "deleteOriginalFile"}});

  ImageResizerOptions iresize{"Default", 800, 600, "#FF0000", false, true, false};
  cases.push_back({"ImageResizerOptions", [] { return ImageResizerOptions().toJson(); },
                   [=] { return iresize.toJson(); }, roundTrip<ImageResizerOptions>(),
                   {"outputPath", "width", "height", "backgroundColor", "deleteOriginalFile", "useHeightOnly",
                    "useWidthOnly"}});

  // Crop position and size are real numbers, the angle is a whole one;
  // ExactTextOfARecordKeepsRealsReal checks that the text keeps them so.
  ImageEditorOptions edit{10.0, 20.0, 200.0, 100.0, true, false, 90, "Default", true};
  cases.push_back({"ImageEditorOptions", [] { return ImageEditorOptions().toJson(); }, [=] { return edit.toJson(); },
                   roundTrip<ImageEditorOptions>(),
                   {"cropX", "cropY", "cropWidth", "cropHeight", "flipX", "flipY", "rotateAngle", "outputPath",
                    "deleteOriginalFile"}});

  // The lambda that returns true fills the slot for a record without fromJson, so this row checks
  // only key order and nulls. The metadata flag comes before the delete flag, the other way round
  // from ImageCompressorOptions.
  ImageGifCompressorOptions gifc{"Default", 50, true, false};
  cases.push_back({"ImageGifCompressorOptions", [] { return ImageGifCompressorOptions().toJson(); },
                   [=] { return gifc.toJson(); }, [](const Json&) { return true; },  // no reader
                   {"outputPath", "quality", "preserveMetadata", "deleteOriginalFile"}});

  ImageWithSize image{"/bg.png", 640.0, 480.0};
  // Has no empty form to check: the reader refuses a picture without a path or a height, so nulls
  // in their place would not be a valid record.
  cases.push_back({"ImageWithSize", nullptr, [=] { return image.toJson(); }, roundTrip<ImageWithSize>(),
                   {"path", "width", "height"}});
  return cases;
}

}  // namespace

// Compares whole key lists, so a missing, extra or moved key fails. The default record must give
// the same list as the filled one, which means that an absent field still writes its key.
TEST(OptionsRecordsJson, EveryKeyIsWrittenInTheFixedOrder) {
  for (const RecordCase& c : recordCases()) {
    EXPECT_EQ(keysOf(c.fullJson()), c.keys) << c.name;
    if (c.emptyJson) {
      EXPECT_EQ(keysOf(c.emptyJson()), c.keys) << c.name;
    }
  }
}

// Checks only the keys it finds, so an empty object would pass. The key order test is what proves
// that the keys are there at all.
TEST(OptionsRecordsJson, AnEmptyRecordWritesNullForEveryFieldButTheTrackNumber) {
  for (const RecordCase& c : recordCases()) {
    if (!c.emptyJson) continue;
    // Kept in a local because items() refers into the object; looping over a temporary's items
    // would leave them dangling.
    const Json empty = c.emptyJson();
    for (const auto& [key, value] : empty.items()) {
      // Matches AudioExtractorOptions. The merger's audioTrackNo is a different key and does
      // become null when absent.
      if (key == "trackNo") {
        EXPECT_EQ(value, 0) << c.name;
      } else {
        EXPECT_TRUE(value.is_null()) << c.name << "." << key;
      }
    }
  }
}

// Starts from JSON and compares the JSON written after reading. A field that both writer and
// reader forgot would go unseen here, but the key order test reports its missing key.
TEST(OptionsRecordsJson, FullAndEmptyRecordsRoundTrip) {
  for (const RecordCase& c : recordCases()) {
    EXPECT_TRUE(c.roundTrips(c.fullJson())) << c.name << ": " << c.fullJson().dump();
    if (c.emptyJson) {
      // Nulls have to be readable as absent fields, since that is the form in which an empty
      // record is stored.
      EXPECT_TRUE(c.roundTrips(c.emptyJson())) << c.name;
    }
    // Through text as well: whole and real numbers stay apart.
    EXPECT_TRUE(c.roundTrips(Json::parse(c.fullJson().dump()))) << c.name;
  }
}

// Compares text, where the kind of a number shows: a crop of 10.0 must not shrink to 10, while the
// angle must stay 90. Absent fields keep their place in the text as null.
TEST(OptionsRecordsJson, ExactTextOfARecordKeepsRealsReal) {
  ImageEditorOptions edit{10.0, 20.0, 200.0, 100.0, true, false, 90, std::nullopt, std::nullopt};
  EXPECT_EQ(edit.toJson().dump(),
            R"({"cropX":10.0,"cropY":20.0,"cropWidth":200.0,"cropHeight":100.0,"flipX":true,"flipY":false,)"
            R"("rotateAngle":90,"outputPath":null,"deleteOriginalFile":null})");
  // The literals 640 and 480 are whole, but the sides are stored as reals and so come out as 640.0
  // and 480.0.
  EXPECT_EQ(ImageWithSize({"/bg.png", 640, 480}).toJson().dump(), R"({"path":"/bg.png","width":640.0,"height":480.0})");
}

// Trims are kept finer than they are written: the fields take microseconds, and only toJson cuts
// them down to milliseconds. A trim therefore loses its fraction on the first save and stays the
// same from then on.
TEST(OptionsRecordsJson, TrimsAreWholeMillisecondsTruncated) {
  ConverterOptions withStart;
  withStart.start = milliseconds(1500);
  EXPECT_EQ(withStart.toJson()["start"], 1500);
  EXPECT_TRUE(withStart.toJson()["end"].is_null());
  const ConverterOptions back = ConverterOptions::fromJson(withStart.toJson());
  EXPECT_EQ(back.start, milliseconds(1500));
  EXPECT_FALSE(back.end.has_value());

  GifMakerOptions fine;
  fine.start = microseconds(1234900);  // 1 234.9 ms
  // Truncation goes toward zero on both sides: 1234.9 ms becomes 1234, not 1235, and -1.5 ms
  // becomes -1, where rounding down would give -2. Writing does not refuse a negative trim.
  fine.end = microseconds(-1500);
  EXPECT_EQ(fine.toJson()["start"], 1234);
  EXPECT_EQ(fine.toJson()["end"], -1);
}

// A missing key and a null mean the same to the reader. Both give an absent field, except for
// trackNo, which has no absent state and becomes 0.
TEST(OptionsRecordsJson, MissingKeysReadAsAbsentAndTheTrackAsZero) {
  const Json empty = Json::object();
  EXPECT_EQ(ConverterOptions::fromJson(empty), ConverterOptions());
  EXPECT_EQ(AudioExtractorOptions::fromJson(empty).trackNo, 0);
  EXPECT_EQ(AudioExtractorOptions::fromJson(Json::parse(R"({"trackNo": null})")).trackNo, 0);
  EXPECT_EQ(AudioWaveformOptions::fromJson(empty), AudioWaveformOptions());
  // The null written for an absent inputInfo has to come back as absent, not as an empty
  // MediaInformation.
  const VideoMergerOptions merge = VideoMergerOptions::fromJson(VideoMergerOptions().toJson());
  EXPECT_TRUE(VideoMergerOptions().toJson()["inputInfo"].is_null());
  EXPECT_FALSE(merge.inputInfo.has_value());
}

// Reading is looser than writing: a side of 100 is accepted like 50.5, but is kept as a real and
// written as 100.0. JSON that held whole numbers is thus not reproduced exactly.
TEST(OptionsRecordsJson, CropAndSizeRealsAlsoAcceptWholeNumbersWhenRead) {
  const ImageEditorOptions edit =
      ImageEditorOptions::fromJson(Json::parse(R"({"cropX": 0, "cropY": 5, "cropWidth": 100, "cropHeight": 50.5})"));
  EXPECT_EQ(edit.cropX, 0.0);
  EXPECT_EQ(edit.cropWidth, 100.0);
  EXPECT_EQ(edit.cropHeight, 50.5);
  EXPECT_EQ(edit.toJson()["cropWidth"].dump(), "100.0");  // written as a real again

  const ImageWithSize image = ImageWithSize::fromJson(Json::parse(R"({"path": "/p.png", "width": 640, "height": 480})"));
  // The inner parentheses keep the commas of the brace list from being taken as macro argument
  // separators.
  EXPECT_EQ(image, (ImageWithSize{"/p.png", 640.0, 480.0}));
}

// Each row has a fault in one place and must fail there. A present key of the wrong type is an
// error even though the same key may be left out, so bad data is not silently read as absent.
TEST(OptionsRecordsStrict, PresentKeysOfAnotherTypeFailNamingTheKey) {
  const struct {
    const char* name;
    std::function<void()> read;
    // Nested keys are joined by dots from the outside in, so a missing format inside inputInfo
    // gives "inputInfo.format". A fault in the record itself, such as a list in place of a map,
    // gives an empty path.
    const char* path;
  } cases[] = {
      {"number for text", [] { ConverterOptions::fromJson(Json::parse(R"({"videoCodec": 264})")); }, "videoCodec"},
      {"real for start", [] { ConverterOptions::fromJson(Json::parse(R"({"start": 1.5})")); }, "start"},
      {"text for trackNo", [] { AudioExtractorOptions::fromJson(Json::parse(R"({"trackNo": "2"})")); }, "trackNo"},
      {"text for bool", [] { CompressorOptions::fromJson(Json::parse(R"({"deleteOriginalFile": "yes"})")); },
       "deleteOriginalFile"},
      {"text for quality", [] { ImageCompressorOptions::fromJson(Json::parse(R"({"quality": "80"})")); }, "quality"},
      {"text in a crop", [] { ImageEditorOptions::fromJson(Json::parse(R"({"cropX": "1"})")); }, "cropX"},
      {"real rotation", [] { ImageEditorOptions::fromJson(Json::parse(R"({"rotateAngle": 90.0})")); }, "rotateAngle"},
      {"real start in audio", [] { AudioConverterOptions::fromJson(Json::parse(R"({"start": 2.0})")); }, "start"},
      {"bad merger info",
       [] { VideoMergerOptions::fromJson(Json::parse(R"({"inputInfo": {"streams": [], "chapters": []}})")); },
       "inputInfo.format"},
      {"bad background picture",
       [] { AudioWaveformOptions::fromJson(Json::parse(R"({"backgroundImage": {"path": "/p", "width": 1.0}})")); },
       "backgroundImage.height"},
      {"picture path missing", [] { ImageWithSize::fromJson(Json::parse(R"({"width": 1.0, "height": 1.0})")); },
       "path"},
      {"picture width as text",
       [] { ImageWithSize::fromJson(Json::parse(R"({"path": "/p", "width": "1", "height": 1.0})")); }, "width"},
      {"record not a map", [] { ConverterOptions::fromJson(Json::array()); }, ""},
  };
  for (const auto& c : cases) {
    try {
      c.read();
      // Records the failure without leaving the test, so later rows still run.
      ADD_FAILURE() << c.name << ": read without error";
    } catch (const JsonReadError& e) {
      EXPECT_EQ(e.path(), c.path) << c.name << ": " << e.what();
    }
  }
}

// The types are right here and only the values are off. The rows sit at or past the limits: image
// quality takes 100 but not 0, a video frame takes 16384 by 2 but neither 1 nor 16385, and a GIF
// rate takes "50" and "copy" but not "0" or "120".
TEST(OptionsRecordsStrict, NumbersPastTheRangeTheirFieldKeepsFailNamingTheKey) {
  // The rows capture this helper by reference, which holds because they run before the function
  // ends.
  const auto read = [](const char* text) { return Json::parse(text); };
  const struct {
    const char* name;
    std::function<void()> read;
    const char* path;  // empty: read without error
  } cases[] = {
      {"quality 150", [&] { ImageCompressorOptions::fromJson(read(R"({"quality": 150})")); }, "quality"},
      {"quality 0", [&] { ImageCompressorOptions::fromJson(read(R"({"quality": 0})")); }, "quality"},
      {"quality 100", [&] { ImageCompressorOptions::fromJson(read(R"({"quality": 100})")); }, ""},
      {"picture width 0", [&] { ImageResizerOptions::fromJson(read(R"({"width": 0})")); }, "width"},
      {"picture height 65536", [&] { ImageResizerOptions::fromJson(read(R"({"height": 65536})")); }, "height"},
      {"frame width 1", [&] { VideoReSizerOptions::fromJson(read(R"({"width": 1})")); }, "width"},
      {"frame height 16385", [&] { VideoReSizerOptions::fromJson(read(R"({"height": 16385})")); }, "height"},
      {"frame 16384 by 2", [&] { VideoReSizerOptions::fromJson(read(R"({"width": 16384, "height": 2})")); }, ""},
      {"waveform width -400", [&] { AudioWaveformOptions::fromJson(read(R"({"width": -400})")); }, "width"},
      {"GIF rate 120", [&] { GifMakerOptions::fromJson(read(R"({"framerate": "120"})")); }, "framerate"},
      {"GIF rate 0", [&] { GifMakerOptions::fromJson(read(R"({"framerate": "0"})")); }, "framerate"},
      {"GIF rate copy", [&] { GifMakerOptions::fromJson(read(R"({"framerate": "copy"})")); }, ""},
      {"GIF rate 50", [&] { GifMakerOptions::fromJson(read(R"({"framerate": "50"})")); }, ""},
      {"history row with quality 150",
       [&] {
         OutputFile file(TaskFrom::imageCompressor, MediaInformation(), "/in/a.jpg", OutputStatus::success);
         // The options must be set, even if empty, so that toJson writes an object here rather
         // than null. The quality is then changed in the JSON, leaving the rest of the row as the
         // writer made it, and the error path gains the outer key in front.
         file.imageCompressorOptions = ImageCompressorOptions{};
         Json row = file.toJson();
         row["imageCompressorOptions"]["quality"] = 150;
         OutputFile::fromJson(row);
       },
       "imageCompressorOptions.quality"},
  };
  for (const auto& c : cases) {
    try {
      c.read();
      // Reached only when nothing was thrown, so a row that expects an error fails here on its
      // non-empty path.
      EXPECT_STREQ(c.path, "") << c.name << ": read without error";
    } catch (const JsonReadError& e) {
      EXPECT_EQ(e.path(), c.path) << c.name << ": " << e.what();
    }
  }
}

// Clearing works in place and is not a full reset. Records with a trim keep start and end, the
// image editor keeps its crop, flips and angle, and the image resizer and GIF compressor, which
// have neither, become equal to a new record.
TEST(OptionsRecordsClear, ResetKeepsTheTrimAndWhatTheToolKeeps) {
  ConverterOptions conv{true, "mp4", "h264", "Default", "720p", milliseconds(1), milliseconds(2)};
  conv.clearOptions();
  EXPECT_EQ(conv, (ConverterOptions{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                    milliseconds(1), milliseconds(2)}));

  // The percentage comes after the trim in field order and is still cleared. Comparing text shows
  // the result as it would be stored.
  CompressorOptions comp{true, "mp4", "23", "Default", milliseconds(1), milliseconds(2), 80};
  comp.clearOptions();
  EXPECT_EQ(comp.toJson().dump(), R"({"deleteOriginalFile":null,"formatConvertTo":null,"crf":null,"outputPath":null,)"
                                  R"("start":1,"end":2,"percentage":null})");

  // The track goes from 2 back to 0, its empty value, while the start survives beside an end that
  // was never set.
  AudioExtractorOptions ext{"mp3", "Default", true, 2, milliseconds(1), std::nullopt};
  ext.clearOptions();
  EXPECT_EQ(ext.trackNo, 0);
  EXPECT_FALSE(ext.format.has_value());
  EXPECT_EQ(ext.start, milliseconds(1));

  VideoReSizerOptions resize{1280, 720, "16:9", "blur", "Default", milliseconds(1), milliseconds(2), true};
  resize.clearOptions();
  EXPECT_EQ(resize, (VideoReSizerOptions{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                         milliseconds(1), milliseconds(2), std::nullopt}));

  AudioWaveformOptions wave{1, 2, "#FFFFFF", "p2p", "horizontal", "#000000", "Auto", ImageWithSize{"/p", 1, 1},
                            true, "Default", true, milliseconds(3), milliseconds(4)};
  wave.clearOptions();
  // Starts as an empty record and gets only the trim, so equality shows that nothing else
  // survived, the nested picture included.
  AudioWaveformOptions trimOnly;
  trimOnly.start = milliseconds(3);
  trimOnly.end = milliseconds(4);
  EXPECT_EQ(wave, trimOnly);

  // Only the output path and the delete flag go; the edit itself stays.
  ImageEditorOptions edit{1.0, 2.0, 3.0, 4.0, true, false, 90, "Default", true};
  edit.clearOptions();
  EXPECT_EQ(edit, (ImageEditorOptions{1.0, 2.0, 3.0, 4.0, true, false, 90, std::nullopt, std::nullopt}));

  ImageResizerOptions iresize{"Default", 1, 2, "#FFFFFF", true, true, false};
  iresize.clearOptions();
  EXPECT_EQ(iresize, ImageResizerOptions());

  ImageGifCompressorOptions gifc{"Default", 50, true, true};
  gifc.clearOptions();
  EXPECT_EQ(gifc, ImageGifCompressorOptions());
}

// An absent side counts as 0 by itself: a width of 120.5 without a height gives 120.5 by 0, not an
// empty size.
TEST(ImageEditorOptionsSize, IsTheCropSizeWithAbsentSidesAsZero) {
  EXPECT_EQ(ImageEditorOptions().size(), QSizeF(0, 0));
  ImageEditorOptions edit;
  edit.cropWidth = 120.5;
  EXPECT_EQ(edit.size(), QSizeF(120.5, 0));
}

// An absent tag is left out, while an empty one is listed with empty text. The order is fixed: the
// text tags, then track, then disc.
TEST(AudioMetadataTags, AllPropsListsPresentTagsInOrderAndCountsWithTheirTotalWhenSet) {
  using Props = std::vector<std::pair<QString, QString>>;
  AudioMetadataOptions onlyTrack;
  onlyTrack.track = "3";
  EXPECT_EQ(onlyTrack.allProps(), Props({{"track", "3"}}));
  // An empty total counts as no total, so the result is "3" and not "3/".
  onlyTrack.totalTrackNo = "";
  EXPECT_EQ(onlyTrack.allProps(), Props({{"track", "3"}}));
  AudioMetadataOptions onlyTotal;
  // A total without its number gives no tag.
  onlyTotal.tpaTotalDisks = "2";
  EXPECT_EQ(onlyTotal.allProps(), Props());
  // With the number present but empty, the total of 2 is dropped and the value is empty, not "/2".
  onlyTotal.tpaDiskNo = "";
  EXPECT_EQ(onlyTotal.allProps(), Props({{"disc", ""}})) << "an emptied number removes the tag";

  onlyTrack.totalTrackNo = "12";
  EXPECT_EQ(onlyTrack.allProps(), Props({{"track", "3/12"}}));

  AudioMetadataOptions emptyTitle;
  emptyTitle.title = "";
  EXPECT_EQ(emptyTitle.allProps(), Props({{"title", ""}}));

  // Several tag names differ from the fields: albumArtist becomes album_artist, year becomes date
  // and tcm becomes composer. The artwork path is not a tag and is missing from the list.
  const AudioMetadataOptions all{"/cover.jpg", "T", "A", "Al", "AA", "G", "2024", "3", "12", "1", "2", "C", "Co"};
  EXPECT_EQ(all.allProps(), Props({{"title", "T"},
                                   {"artist", "A"},
                                   {"album", "Al"},
                                   {"album_artist", "AA"},
                                   {"genre", "G"},
                                   {"date", "2024"},
                                   {"composer", "C"},
                                   {"comment", "Co"},
                                   {"track", "3/12"},
                                   {"disc", "1/2"}}));
}

TEST(AudioWaveformOptionsJson, BackgroundPictureRoundTrips) {
  AudioWaveformOptions wave;
  wave.backgroundImage = ImageWithSize{"/pictures/bg.jpg", 1280.0, 720.0};
  const AudioWaveformOptions back = AudioWaveformOptions::fromJson(Json::parse(wave.toJson().dump()));
  // Stops the test when the picture is absent, because dereferencing an empty optional on the next
  // line would be undefined behaviour.
  ASSERT_TRUE(back.backgroundImage.has_value());
  EXPECT_EQ(*back.backgroundImage, *wave.backgroundImage);
}
