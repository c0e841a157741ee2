/*
 * Checks the stored form of OutputFile, the record of one task, together with the records it holds
 * and those around it: task enums, the editor project and its clips, image information, the input
 * records and the summary made by getOptions(). fullRecord() fills the stored fields and
 * minimalRecordJson() holds only the required keys; many tests take one of the two and change a
 * single thing. Since OutputFile equality looks at ids alone, expectSameStoredFields() compares
 * the contents field by field. The strict tests run tables of faulty JSON and compare the key path
 * carried by the JsonReadError.
 */
#include "models/output_file.h"

#include <chrono>
#include <functional>

#include <QTimeZone>

#include <gtest/gtest.h>

#include "models/clip_model.h"
#include "models/get_options.h"
#include "models/image_info_x.h"
#include "models/input_audio.h"
#include "models/input_image.h"
#include "models/input_video.h"
#include "models/task_enums.h"
#include "models/video_editor_options.h"
#include "records/probe_json.h"

using namespace std::chrono;
using json_read::JsonReadError;
using records_test::keysOf;
using Keys = std::vector<std::string>;

namespace {

// Two results differ only in their file name, so a mix-up between the files of a merger or project
// shows up as unequal information.
MediaInformation probedLike(const char* filename) {
  Json report = Json::parse(
      R"({"format": {"format_name": "mp4", "format_long_name": "MP4", "size": "2048", "duration": "2.5",
                     "tags": {"encoder": "x"}},
          "streams": [{"index": 0, "codec_name": "h264", "codec_long_name": "H.264", "codec_type": "video",
                       "width": 320, "height": 240}],
          "chapters": []})");
  // Has to be set before reading: a format without a filename is refused, as the "bad output info"
  // row below shows.
  report["format"]["filename"] = filename;
  return MediaInformation::fromJson(report);
}

// Uses 0.5 s to 2.5 s of a 3 s file, so each clip lasts 2 s. The crop is 160 by 120 at offset 10,
// 20 inside a 320 by 240 picture, and the audio track is 1, not the default 0. No id is passed in.
ClipModel clip(const char* path = "/in/a.mp4") {
  return ClipModel(milliseconds(500), milliseconds(2500), "a", QSizeF(320, 240), milliseconds(3000), path,
                   QSizeF(160, 120), QPointF(10, 20), 1);
}

// The total of 4000 ms is given by hand and fits the two clips of 2500 - 500 = 2000 ms each.
// Change it together with clip() if the numbers are to stay consistent.
VideoEditorOptions project() {
  VideoEditorOptions::Infos infos;
  // Added before a.mp4 on purpose of order: a map sorted by key would put a.mp4 first, so the
  // project test can tell insertion order from sorting.
  infos.emplace("/in/b.mp4", probedLike("/in/b.mp4"));
  infos.emplace("/in/a.mp4", probedLike("/in/a.mp4"));
  return VideoEditorOptions("3f1e2d3c-0000-4000-8000-000000000001", {clip(), clip("/in/b.mp4")}, 16.0 / 9.0, "16:9",
                            milliseconds(4000), "holiday", "Same as first input", infos, "#112233");
}

// A record with every stored field set.
OutputFile fullRecord() {
  // Holds the options of many tools at once, though a task has a single origin, so that one record
  // covers their keys. lastStats and imageGifCompressorOptions stay unset because they are not
  // stored; tests that need them set them on their own.
  OutputFile f(TaskFrom::videoMerger, probedLike("/in/a.mp4"), "/in/a.mp4", OutputStatus::success);
  f.thumbnailPath = "/thumbs/a.jpg";
  f.outputInfo = probedLike("/out/merged_file_(1).mp4");
  f.outputPath = "/out/merged_file_(1).mp4";
  f.converterOptions = ConverterOptions{true, "mp4", "h264", "Default", "720p", milliseconds(1), milliseconds(2)};
  f.compressorOptions = CompressorOptions{false, "copy", "28", "Default", std::nullopt, std::nullopt, 80};
  f.changeSpeedOptions = ChangeSpeedOptions{"2.0", "Default", false, std::nullopt, std::nullopt};
  f.audioExtractorOptions = AudioExtractorOptions{"mp3", "Default", false, 1, std::nullopt, std::nullopt};
  f.gifMakerOptions = GifMakerOptions{"Default", "480p", "15", "high", false, std::nullopt, std::nullopt};
  f.videoReSizerOptions = VideoReSizerOptions{640, 360, "16:9", "blur", "Default", std::nullopt, std::nullopt, false};
  f.videoFlipRotateOptions = VideoFlipRotateOptions{"Default", false, 180, true, true, std::nullopt, std::nullopt};
  VideoMergerOptions m1{"blur", "1080p", "mp4", "16:9", "/in/a.mp4", "Same as first input", false, 0,
                        probedLike("/in/a.mp4"), milliseconds(100), milliseconds(900)};
  // Copied and then given another path and information, so the two list entries differ and a
  // swapped or repeated entry would be noticed.
  VideoMergerOptions m2 = m1;
  m2.inputPath = "/in/b.mp4";
  m2.inputInfo = probedLike("/in/b.mp4");
  f.videoMergerOptions = std::vector<VideoMergerOptions>{m1, m2};
  f.videoMergerOutputSize = QSizeF(1920, 1080);
  AudioMergerOptions a1{"/in/a.mp3", probedLike("/in/a.mp3"), "mp3", "Default", milliseconds(1), milliseconds(2),
                        "128", "44100", false};
  f.audioMergerOptions = std::vector<AudioMergerOptions>{a1};
  f.audioConverterOptions = AudioConverterOptions{"mp3", "Default", "128", "44100", std::nullopt, std::nullopt, false};
  f.audioWaveformOptions = AudioWaveformOptions{640, 480, "#FFFFFF", "cline", "circle", "#000000", "Auto",
                                                ImageWithSize{"/bg.png", 640.0, 480.0}, false, "Default", true,
                                                std::nullopt, std::nullopt};
  // Mixes absent tags with a comment that is set but empty. The two must stay apart in storage,
  // because an empty tag is still listed by allProps() and an absent one is not.
  f.audioMetadataOptions = AudioMetadataOptions{std::nullopt, "T", "A", std::nullopt, std::nullopt, std::nullopt,
                                                std::nullopt, "1", "9", std::nullopt, std::nullopt, std::nullopt, ""};
  f.imageResizerOptions = ImageResizerOptions{"Default", 100, 100, "#FFFFFF", false, false, true};
  f.imageConverterOptions = ImageConverterOptions{"Default", "png", false};
  f.imageCompressorOptions = ImageCompressorOptions{"Default", 70, false, true, "jpg"};
  f.imageEditorOptions = ImageEditorOptions{1.5, 2.5, 100.0, 50.0, true, false, 270, "Default", false};
  f.videoEditorOptions = project();
  f.inputImageInfo = ImageInfoX{1536, 800, 600, "png"};
  f.outputImageInfo = ImageInfoX{1024, 400, 300, "webp"};
  // Equals 2345.678 ms. The fraction is lost in storage, and the read-back test expects 2345 ms.
  f.timeTook = microseconds(2345678);
  return f;
}

// Every stored field of two records is equal (equality itself compares ids only).
void expectSameStoredFields(const OutputFile& a, const OutputFile& b) {
  // Leaves out lastRun and timeTook, which do not come back with their full precision; the caller
  // compares them in milliseconds.
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.inputPath, b.inputPath);
  EXPECT_EQ(a.inputInfo, b.inputInfo);
  EXPECT_EQ(a.thumbnailPath, b.thumbnailPath);
  EXPECT_EQ(a.outputInfo, b.outputInfo);
  EXPECT_EQ(a.outputPath, b.outputPath);
  EXPECT_EQ(a.from, b.from);
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.converterOptions, b.converterOptions);
  EXPECT_EQ(a.compressorOptions, b.compressorOptions);
  EXPECT_EQ(a.changeSpeedOptions, b.changeSpeedOptions);
  EXPECT_EQ(a.audioExtractorOptions, b.audioExtractorOptions);
  EXPECT_EQ(a.gifMakerOptions, b.gifMakerOptions);
  EXPECT_EQ(a.videoReSizerOptions, b.videoReSizerOptions);
  EXPECT_EQ(a.videoFlipRotateOptions, b.videoFlipRotateOptions);
  EXPECT_EQ(a.videoMergerOptions, b.videoMergerOptions);
  EXPECT_EQ(a.videoMergerOutputSize, b.videoMergerOutputSize);
  EXPECT_EQ(a.audioMergerOptions, b.audioMergerOptions);
  EXPECT_EQ(a.audioConverterOptions, b.audioConverterOptions);
  EXPECT_EQ(a.audioWaveformOptions, b.audioWaveformOptions);
  EXPECT_EQ(a.audioMetadataOptions, b.audioMetadataOptions);
  EXPECT_EQ(a.imageResizerOptions, b.imageResizerOptions);
  EXPECT_EQ(a.imageConverterOptions, b.imageConverterOptions);
  EXPECT_EQ(a.imageCompressorOptions, b.imageCompressorOptions);
  EXPECT_EQ(a.imageEditorOptions, b.imageEditorOptions);
  EXPECT_EQ(a.inputImageInfo, b.inputImageInfo);
  EXPECT_EQ(a.outputImageInfo, b.outputImageInfo);
  // Checked first, so that a project present on one side only is a failure and not a skipped
  // comparison. The contents are then compared through their JSON.
  EXPECT_EQ(a.videoEditorOptions.has_value(), b.videoEditorOptions.has_value());
  if (a.videoEditorOptions && b.videoEditorOptions) {
    EXPECT_EQ(a.videoEditorOptions->toJson(), b.videoEditorOptions->toJson());
  }
}

// The order in which toJson writes the keys, compared entry by entry. lastStats has a key although
// its value is not stored, while imageGifCompressorOptions has none. A new stored field needs an
// entry here at its exact place.
const Keys kOutputFileKeys = {
    "id",
    "inputPath",
    "outputPath",
    "inputInfo",
    "outputInfo",
    "from",
    "status",
    "thumbnailPath",
    "converterOptions",
    "compressorOptions",
    "changeSpeedOptions",
    "audioExtractorOptions",
    "gifMakerOptions",
    "videoReSizerOptions",
    "videoFlipRotateOptions",
    "videoMergerOptions",
    "audioMergerOptions",
    "audioConverterOptions",
    "audioWaveformOptions",
    "audioMetadataOptions",
    "imageResizerOptions",
    "imageConverterOptions",
    "imageCompressorOptions",
    "imageEditorOptions",
    "lastStats",
    "inputImageInfo",
    "outputImageInfo",
    "lastRun",
    "timeTook",
    "videoEditorOptions",
    "videoMergerOutputSize",
};

// Holds the five keys that fromJson insists on; RequiredAndMistypedKeysFailNamingTheKey removes
// each in turn and expects an error. It returns a new object each time, so a test may alter its
// copy freely.
Json minimalRecordJson() {
  return Json::parse(R"({"id": "6a0c9d8e-1111-4222-8333-444455556666", "inputPath": "/in/a.mp4",
                         "from": "TaskFrom.videoCompressor", "status": "OutputStatus.success",
                         "lastRun": "2024-01-31T23:30:00.000Z"})");
}

}  // namespace

// Records store these texts, so renaming an enumerator changes what gets written and what can be
// read back. The loops take every listed value to text and back.
TEST(TaskEnums, TextFormsAreQualifiedNamesInIndexOrder) {
  ASSERT_EQ(allTaskFroms().size(), 19u);
  EXPECT_EQ(taskFromText(TaskFrom::all), "TaskFrom.all");
  EXPECT_EQ(taskFromText(TaskFrom::imageResizer), "TaskFrom.imageResizer");
  EXPECT_EQ(taskFromText(TaskFrom::gifCompressor), "TaskFrom.gifCompressor");
  // Pins the position as well as the name: a value inserted earlier in the enum would move this
  // one.
  EXPECT_EQ(static_cast<int>(TaskFrom::videosPlayground), 9);
  EXPECT_EQ(outputStatusText(OutputStatus::inQueue), "OutputStatus.inQueue");
  EXPECT_EQ(allOutputStatuses().size(), 5u);
  for (TaskFrom value : allTaskFroms()) EXPECT_EQ(taskFromString(taskFromText(value)), value);
  for (OutputStatus value : allOutputStatuses()) EXPECT_EQ(outputStatusFromString(outputStatusText(value)), value);
}

// A bare name, another letter case, a trailing space and an empty text all give no value instead
// of an error. The fallback for unknown texts is not made here but when an OutputFile is read.
TEST(TaskEnums, ParsingIsExactAndCaseSensitive) {
  const char* notOrigins[] = {"videoConverter", "TaskFrom.VideoConverter", "TaskFrom.videoConverter ", ""};
  for (const char* text : notOrigins) EXPECT_FALSE(taskFromString(text).has_value()) << text;
  EXPECT_FALSE(outputStatusFromString("success").has_value());
  EXPECT_FALSE(outputStatusFromString("OutputStatus.Success").has_value());
}

// A new record and a full one must give the same key list, so absence shows as null and never as a
// missing key.
TEST(OutputFileJson, WritesAll31KeysInOrderWithNullForAbsentFields) {
  const OutputFile fresh(TaskFrom::audioConverter, MediaInformation(), "/in/a.mp3", OutputStatus::inQueue);
  const Json j = fresh.toJson();
  EXPECT_EQ(keysOf(j), kOutputFileKeys);
  EXPECT_EQ(keysOf(fullRecord().toJson()), kOutputFileKeys);
  for (const char* key : {"outputPath", "outputInfo", "thumbnailPath", "converterOptions", "videoMergerOptions",
                          "lastStats", "timeTook", "videoEditorOptions", "videoMergerOutputSize"}) {
    EXPECT_TRUE(j[key].is_null()) << key;
  }
  EXPECT_EQ(j["from"], "TaskFrom.audioConverter");
  EXPECT_EQ(j["status"], "OutputStatus.inQueue");
  // Input information is held as a plain value, so a record without any still writes the whole
  // empty object.
  EXPECT_EQ(j["inputInfo"], MediaInformation().toJson());  // never null
}

// Sets two fields that do not survive, each lost in its own way: lastStats keeps its key but is
// written as null, and the GIF compressor options get no key at all. Both are absent after
// reading.
TEST(OutputFileJson, ReadBackHoldsEveryStoredFieldAndComparesEqualById) {
  OutputFile original = fullRecord();
  original.imageGifCompressorOptions = ImageGifCompressorOptions{"Default", 50, true, false};
  original.lastStats = Statistics::getDefault().copyWith(42.0);
  const Json written = original.toJson();
  EXPECT_TRUE(written["lastStats"].is_null());
  EXPECT_FALSE(written.contains("imageGifCompressorOptions"));

  const OutputFile back = OutputFile::fromJson(Json::parse(written.dump()));
  expectSameStoredFields(back, original);
  // Proves only that the id came back; the contents were checked by the call above.
  EXPECT_EQ(back, original);
  // Equal records must hash alike, or lookups in Qt's hash containers would miss them.
  EXPECT_EQ(qHash(back), qHash(original));
  EXPECT_FALSE(back.lastStats.has_value());
  EXPECT_FALSE(back.imageGifCompressorOptions.has_value());
  // Compared in milliseconds since the epoch, which is as fine as the stored text gets.
  EXPECT_EQ(back.lastRun.toMSecsSinceEpoch(), original.lastRun.toMSecsSinceEpoch());
  EXPECT_EQ(back.lastRun.timeSpec(), Qt::LocalTime);
  EXPECT_EQ(back.timeTook, milliseconds(2345));  // truncated to whole milliseconds
  // Writing the record that was read gives the same text, as the time taken is cut to 2345 ms on
  // the first save and has no fraction left to lose.
  EXPECT_EQ(back.toJson().dump(), written.dump());
}

TEST(OutputFileJson, RecordsCompareByIdOnly) {
  const OutputFile a(TaskFrom::videoConverter, MediaInformation(), "/a", OutputStatus::inQueue);
  // Copying takes over the id as well, so the two stay equal whatever is changed afterwards. The
  // third record is built from the same arguments but draws an id of its own and is therefore
  // unequal.
  OutputFile b = a;
  b.status = OutputStatus::failed;
  b.inputPath = "/b";
  EXPECT_EQ(a, b);
  const OutputFile c(TaskFrom::videoConverter, MediaInformation(), "/a", OutputStatus::inQueue);
  EXPECT_NE(a, c);
}

// QDateTime equality compares the moment and not the zone, so the local-time check needs its own
// line. In zones half an hour or more east of UTC this moment already falls on 1 February, so a
// mistake in the conversion there would change the date too.
TEST(OutputFileJson, DatesAreWrittenInUtcAndReadBackInLocalTime) {
  const OutputFile read = OutputFile::fromJson(minimalRecordJson());
  const QDateTime expected(QDate(2024, 1, 31), QTime(23, 30), QTimeZone::utc());
  EXPECT_EQ(read.lastRun, expected);
  EXPECT_EQ(read.lastRun.timeSpec(), Qt::LocalTime);
  EXPECT_EQ(read.toJson()["lastRun"], "2024-01-31T23:30:00.000Z");
  EXPECT_EQ(read.id, "6a0c9d8e-1111-4222-8333-444455556666");
}

// The two kinds of information differ when missing: the input side becomes the empty
// MediaInformation, the output side stays absent.
TEST(OutputFileJson, MinimalRecordReadsWithTheEmptyInformationAndAbsentFields) {
  const OutputFile read = OutputFile::fromJson(minimalRecordJson());
  EXPECT_EQ(read.inputInfo, MediaInformation());
  EXPECT_FALSE(read.outputInfo.has_value());
  EXPECT_FALSE(read.outputPath.has_value());
  EXPECT_FALSE(read.compressorOptions.has_value());
  EXPECT_FALSE(read.timeTook.has_value());
  EXPECT_EQ(read.from, TaskFrom::videoCompressor);
  EXPECT_EQ(read.status, OutputStatus::success);
}

// An image task carries empty probe information, which is written as an object with a score of 0,
// an empty filename and an empty stream list. Reading it back works because the filename key is
// present, even though its text is empty.
TEST(OutputFileJson, ImageTaskWritesTheEmptyInformationAndReadsItBack) {
  OutputFile image(TaskFrom::imageConverter, MediaInformation(), "/in/a.png", OutputStatus::inQueue);
  image.inputImageInfo = ImageInfoX{1536, 800, 600, "png"};
  const Json j = image.toJson();
  EXPECT_EQ(j["inputInfo"]["format"]["probe_score"], 0);
  EXPECT_EQ(j["inputInfo"]["format"]["filename"], "");
  EXPECT_EQ(j["inputInfo"]["streams"], Json::array());
  EXPECT_EQ(OutputFile::fromJson(j).inputInfo, MediaInformation());
}

// A text that matches no enumerator is not an error, whereas a missing key is. The original text
// is not kept: saving such a record again writes the fallback values.
TEST(OutputFileJson, UnknownOriginAndStatusTextsReadAsVideoConverterAndFailed) {
  const struct {
    const char* from;
    const char* status;
    TaskFrom expectedFrom;
    OutputStatus expectedStatus;
  } cases[] = {
      {"TaskFrom.somethingNew", "OutputStatus.paused", TaskFrom::videoConverter, OutputStatus::failed},
      {"imageResizer", "success", TaskFrom::videoConverter, OutputStatus::failed},  // bare names
      {"TaskFrom.imageResizer", "OutputStatus.running", TaskFrom::imageResizer, OutputStatus::running},
  };
  for (const auto& c : cases) {
    Json j = minimalRecordJson();
    j["from"] = c.from;
    j["status"] = c.status;
    const OutputFile read = OutputFile::fromJson(j);
    EXPECT_EQ(read.from, c.expectedFrom) << c.from;
    EXPECT_EQ(read.status, c.expectedStatus) << c.status;
  }
}

// A side that is missing or null counts as 0 once the size object is there, and a whole number is
// taken as a real. Saving then writes 0.0 in place of the null, so the stored text changes on the
// next write.
TEST(OutputFileJson, MergerOutputSizeReadsMissingSidesAsZeroAndWholeNumbersAsReals) {
  Json j = minimalRecordJson();
  j["videoMergerOutputSize"] = Json::parse(R"({"width": 1920})");
  EXPECT_EQ(OutputFile::fromJson(j).videoMergerOutputSize, QSizeF(1920, 0));
  j["videoMergerOutputSize"] = Json::parse(R"({"width": 1280.0, "height": null})");
  EXPECT_EQ(OutputFile::fromJson(j).videoMergerOutputSize, QSizeF(1280, 0));
  OutputFile written = OutputFile::fromJson(j);
  EXPECT_EQ(written.toJson()["videoMergerOutputSize"].dump(), R"({"width":1280.0,"height":0.0})");
}

// Each row breaks the minimal record in one place. Both helpers start from a fresh copy, so no
// fault carries over into another row.
TEST(OutputFileStrict, RequiredAndMistypedKeysFailNamingTheKey) {
  const auto without = [](const char* key) {
    Json j = minimalRecordJson();
    j.erase(key);
    return j;
  };
  // Replaces a key that the minimal record has, such as id, and adds one it lacks, such as
  // timeTook.
  const auto with = [](const char* key, Json value) {
    Json j = minimalRecordJson();
    j[key] = std::move(value);
    return j;
  };
  const struct {
    const char* name;
    Json json;
    // List entries appear with an index counted from 0. In the merger row the first entry, {},
    // reads without error because its keys may be missing, so the fault is reported at
    // videoMergerOptions[1].audioTrackNo.
    const char* path;
  } cases[] = {
      {"no id", without("id"), "id"},
      {"no inputPath", without("inputPath"), "inputPath"},
      {"no from", without("from"), "from"},
      {"no status", without("status"), "status"},
      {"no lastRun", without("lastRun"), "lastRun"},
      {"id as number", with("id", 7), "id"},
      {"lastRun not ISO", with("lastRun", "31/01/2024"), "lastRun"},
      {"timeTook real", with("timeTook", 12.5), "timeTook"},
      {"timeTook text", with("timeTook", "12"), "timeTook"},
      {"bad nested options", with("converterOptions", Json::parse(R"({"quality": 720})")), "converterOptions.quality"},
      {"bad merger entry", with("videoMergerOptions", Json::parse(R"([{}, {"audioTrackNo": "1"}])")),
       "videoMergerOptions[1].audioTrackNo"},
      {"merger list not a list", with("audioMergerOptions", Json::object()), "audioMergerOptions"},
      {"bad image info", with("inputImageInfo", Json::parse(R"({"size": 1, "width": 2, "height": 3})")),
       "inputImageInfo.extensionName"},
      {"bad output info", with("outputInfo", Json::parse(R"({"format": {}, "streams": [], "chapters": []})")),
       "outputInfo.format.filename"},
      {"bad project", with("videoEditorOptions", Json::parse(R"({"id": "p"})")), "videoEditorOptions.lastRun"},
      {"merger size side as text", with("videoMergerOutputSize", Json::parse(R"({"width": "1920"})")),
       "videoMergerOutputSize.width"},
  };
  for (const auto& c : cases) {
    try {
      OutputFile::fromJson(c.json);
      ADD_FAILURE() << c.name << ": read without error";
    } catch (const JsonReadError& e) {
      // Checks where the error points and not just that there is one; the message is printed only
      // on a mismatch.
      EXPECT_EQ(e.path(), c.path) << c.name << ": " << e.what();
    }
  }
}

// The lists name the origins that must answer true, and the loop over all origins makes the others
// answer false. The records are otherwise alike, so the origin decides. A new origin counts as
// neither image nor video until it is added here.
TEST(OutputFileKinds, FromImageAndOutputIsVideoFileByOrigin) {
  const QList<TaskFrom> image = {TaskFrom::imageResizer, TaskFrom::imageCompressor, TaskFrom::imageConverter,
                                 TaskFrom::imageCropFlipRotate, TaskFrom::gifCompressor};
  // The GIF maker and the waveform tool count as video output, while the GIF compressor is only in
  // the image list.
  const QList<TaskFrom> video = {TaskFrom::videoMerger,     TaskFrom::videoConverter,     TaskFrom::videoCompressor,
                                 TaskFrom::videoChangeSpeed, TaskFrom::videoResizer,      TaskFrom::videoFlipRotate,
                                 TaskFrom::audioWaveformVideo, TaskFrom::gifMaker,        TaskFrom::videosPlayground};
  for (TaskFrom from : allTaskFroms()) {
    const OutputFile f(from, MediaInformation(), "/x", OutputStatus::inQueue);
    EXPECT_EQ(f.fromImage(), image.contains(from)) << taskFromName(from).toStdString();
    EXPECT_EQ(f.outputIsVideoFile(), video.contains(from)) << taskFromName(from).toStdString();
  }
}

TEST(OutputFileConstruction, DrawsAFreshIdAndTheCurrentLocalTime) {
  // Taken before the records are built, so their time cannot be earlier unless the clock is set
  // back meanwhile.
  const QDateTime before = QDateTime::currentDateTime();
  const OutputFile a(TaskFrom::videoConverter, MediaInformation(), "/a", OutputStatus::inQueue);
  const OutputFile b(TaskFrom::videoConverter, MediaInformation(), "/a", OutputStatus::inQueue);
  EXPECT_NE(a.id, b.id);
  // A UUID written with hyphens and without braces has 32 digits and 4 hyphens, 36 characters.
  EXPECT_EQ(a.id.size(), 36);
  EXPECT_GE(a.lastRun, before);
  EXPECT_EQ(a.lastRun.timeSpec(), Qt::LocalTime);
  EXPECT_FALSE(a.lastStats.has_value());
}

// Goes through text, not only through the JSON object, so number formatting is covered too.
// Comparing the final text with the first one shows that a second save changes nothing.
TEST(VideoEditorOptionsJson, WritesTheProjectInOrderAndReadsItBack) {
  const VideoEditorOptions p = project();
  const Json j = p.toJson();
  EXPECT_EQ(keysOf(j), Keys({"id", "clips", "aspectRatio", "aspectRatioName", "totalDuration", "fileName",
                             "outputPath", "infos", "paddingColor", "lastRun"}));
  EXPECT_EQ(keysOf(j["infos"]), Keys({"/in/b.mp4", "/in/a.mp4"}));  // insertion order kept
  EXPECT_EQ(j["totalDuration"], 4000);

  const VideoEditorOptions back = VideoEditorOptions::fromJson(Json::parse(j.dump()));
  EXPECT_EQ(back, p);
  EXPECT_EQ(back.clips, p.clips);
  EXPECT_EQ(back.infos, p.infos);
  // Compared exactly, without a tolerance: the endless fraction 1.777... has to be written with
  // enough digits to give the same double again.
  EXPECT_EQ(back.aspectRatio, 16.0 / 9.0);
  EXPECT_EQ(back.lastRun.toMSecsSinceEpoch(), p.lastRun.toMSecsSinceEpoch());
  EXPECT_EQ(back.toJson().dump(), j.dump());
}

// Only id and lastRun are required. A null fileName is treated like a missing one and gets the
// default name. The default ratio 1.0 and its name "1:1" are separate fields and have to agree.
TEST(VideoEditorOptionsJson, MissingKeysTakeTheirDefaults) {
  const VideoEditorOptions p =
      VideoEditorOptions::fromJson(Json::parse(R"({"id": "p1", "lastRun": "2024-01-31T23:30:00.000Z",
                                                    "fileName": null})"));
  EXPECT_TRUE(p.clips.empty());
  EXPECT_EQ(p.aspectRatio, 1.0);
  EXPECT_EQ(p.aspectRatioName, "1:1");
  EXPECT_EQ(p.totalDuration.count(), 0);
  EXPECT_EQ(p.fileName, "untitled playground");
  EXPECT_EQ(p.outputPath, "Same as first input");
  EXPECT_TRUE(p.infos.empty());
  EXPECT_EQ(p.paddingColor, "blur");
}

// The ratio is stricter than the sides of a size or crop: a whole 1 is refused, so the writer has
// to keep 1.0 a real. Entries of infos use the file path as a key, which puts it in the middle of
// the error path, as in "infos./a.format".
TEST(VideoEditorOptionsJson, StrictReadingNamesTheFailingKey) {
  const struct {
    const char* name;
    const char* json;
    const char* path;
  } cases[] = {
      {"no id", R"({"lastRun": "2024-01-31T23:30:00.000Z"})", "id"},
      {"no lastRun", R"({"id": "p"})", "lastRun"},
      {"ratio as whole number", R"({"id": "p", "lastRun": "2024-01-31T23:30:00Z", "aspectRatio": 1})", "aspectRatio"},
      {"ratio as text", R"({"id": "p", "lastRun": "2024-01-31T23:30:00Z", "aspectRatio": "1"})", "aspectRatio"},
      {"clip without end", R"({"id": "p", "lastRun": "2024-01-31T23:30:00Z", "clips": [{"begin": 0}]})", "clips[0].end"},
      {"clips not a list", R"({"id": "p", "lastRun": "2024-01-31T23:30:00Z", "clips": {}})", "clips"},
      {"bad info", R"({"id": "p", "lastRun": "2024-01-31T23:30:00Z", "infos": {"/a": {}}})", "infos./a.format"},
  };
  for (const auto& c : cases) {
    try {
      // Parsed inside the loop from the row's text. A typing mistake in that text would raise a
      // parse error, which this handler does not catch, and end the test early.
      VideoEditorOptions::fromJson(Json::parse(c.json));
      ADD_FAILURE() << c.name << ": read without error";
    } catch (const JsonReadError& e) {
      EXPECT_EQ(e.path(), c.path) << c.name << ": " << e.what();
    }
  }
}

// The id has to come from the JSON, since a clip that drew a new one on reading would no longer be
// the clip that was saved. Sizes use width and height as keys, the offset uses dx and dy.
TEST(ClipModelJson, WritesInOrderWithRealSizesAndReadsBackTheStoredId) {
  const ClipModel c = clip();
  const Json j = c.toJson();
  EXPECT_EQ(keysOf(j), Keys({"begin", "end", "id", "name", "videoFilePath", "totalDurationOfFile", "size", "cropSize",
                             "cropOffset", "audioTrackIndex"}));
  EXPECT_EQ(j["size"].dump(), R"({"width":320.0,"height":240.0})");
  EXPECT_EQ(j["cropOffset"].dump(), R"({"dx":10.0,"dy":20.0})");
  const ClipModel back = ClipModel::fromJson(j);
  EXPECT_EQ(back, c);
  EXPECT_EQ(back.id, c.id);

  // Built without crop or track arguments, so it shows their defaults: both crop fields are null
  // and the track index is 0. The start of 1999 µs is 1.999 ms and is cut to 1, not rounded to 2.
  ClipModel plain(microseconds(1999), seconds(2), "b", QSizeF(10, 10), seconds(3), "/b.mp4");
  const Json pj = plain.toJson();
  EXPECT_EQ(pj["begin"], 1);  // truncated
  EXPECT_TRUE(pj["cropSize"].is_null());
  EXPECT_TRUE(pj["cropOffset"].is_null());
  EXPECT_EQ(pj["audioTrackIndex"], 0);
  EXPECT_FALSE(ClipModel::fromJson(pj).cropSize.has_value());
}

// Sides and offsets may be whole or real, but a time of 1.5 ms is refused because times are stored
// as whole milliseconds.
TEST(ClipModelJson, SizesAcceptWholeNumbersButDurationsMustBeWhole) {
  Json j = clip().toJson();
  j["size"] = Json::parse(R"({"width": 320, "height": 240})");
  j["cropOffset"] = Json::parse(R"({"dx": 0, "dy": 0})");
  EXPECT_EQ(ClipModel::fromJson(j).size, QSizeF(320, 240));

  j["begin"] = 1.5;
  EXPECT_THROW(ClipModel::fromJson(j), JsonReadError);
  // Starts again from good JSON. With the bad begin still in place, the next read would throw for
  // that reason and prove nothing about the missing track index.
  j = clip().toJson();
  // The constructor has a default for the track, the reader has not: in JSON the key must be
  // present.
  j.erase("audioTrackIndex");
  EXPECT_THROW(ClipModel::fromJson(j), JsonReadError);
}

// The panel rows are text made for display and separate from the stored values: 1536 bytes divided
// by 1024 gives "1.50 KB", and the extension is shown in capitals though "png" is stored.
TEST(ImageInfoXJson, RoundTripsAndShowsItsPanelRows) {
  const ImageInfoX info{1536, 800, 600, "png"};
  EXPECT_EQ(info.toJson().dump(), R"({"size":1536,"width":800,"height":600,"extensionName":"png"})");
  EXPECT_EQ(ImageInfoX::fromJson(info.toJson()), info);
  const LabelledList rows = info.info();
  // Has to stop the test on a wrong count, because the lines below index the list directly.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], std::make_pair(QStringLiteral("size"), QVariant(QStringLiteral("1.50 KB"))));
  EXPECT_EQ(rows[1], std::make_pair(QStringLiteral("resolution"), QVariant(QStringLiteral("800 x 600"))));
  EXPECT_EQ(rows[2], std::make_pair(QStringLiteral("extensionName"), QVariant(QStringLiteral("PNG"))));
  // Pixel sizes here must be whole, so 1.0 is refused, unlike in ImageWithSize, where the sides
  // are reals.
  EXPECT_THROW(ImageInfoX::fromJson(Json::parse(R"({"size": 1, "width": 1.0, "height": 1, "extensionName": "x"})")),
               JsonReadError);
}

// Each input gets its own id, so the same file added twice gives two distinct inputs. Their option
// records start out equal to default-constructed ones, which for the audio extractor means track
// 0.
TEST(InputRecords, StartEmptyWithTheirOwnIds) {
  const InputVideo first(probedLike("/in/a.mp4"), "/in/a.mp4");
  const InputVideo second(probedLike("/in/a.mp4"), "/in/a.mp4");
  EXPECT_NE(first.id, second.id);
  EXPECT_EQ(first.audioExtractorOptions.trackNo, 0);
  EXPECT_EQ(first.audioExtractorOptions, AudioExtractorOptions());
  EXPECT_EQ(first.converterOptions, ConverterOptions());
  EXPECT_EQ(first.videoMergerOptions, VideoMergerOptions());
  EXPECT_FALSE(first.thumbnailPath.has_value());
  EXPECT_EQ(first.mediaInformation.fileExtension(), "mp4");

  const InputAudio audio(MediaInformation(), "/in/a.mp3");
  EXPECT_EQ(audio.id.size(), 36);
  EXPECT_FALSE(audio.coverPath.has_value());
  EXPECT_EQ(audio.audioMetadataOptions, AudioMetadataOptions());

  const InputImage image("/in/a.png", 1536, 800, 600, "png");
  EXPECT_EQ(image.extensionName, "png");
  EXPECT_EQ(image.editorOptions, ImageEditorOptions());
  EXPECT_NE(image.id, InputImage("/in/a.png", 1536, 800, 600, "png").id);
}

// The record has the options of every listed tool filled in, so a right answer can come only from
// the choice by origin. Metadata tasks give null even though their options are set. The two
// mergers and the editor are not in this table because their summaries leave keys out; the next
// test covers them.
TEST(TaskOptionsSummary, GivesTheToolsOptionsByOrigin) {
  OutputFile f = fullRecord();
  // Added here because fullRecord() leaves it out, and the last row reads it through the optional.
  f.imageGifCompressorOptions = ImageGifCompressorOptions{"Default", 50, true, false};
  const struct {
    TaskFrom from;
    Json expected;
  } cases[] = {
      {TaskFrom::all, nullptr},
      {TaskFrom::audioMetadata, nullptr},
      {TaskFrom::videoConverter, f.converterOptions->toJson()},
      {TaskFrom::videoCompressor, f.compressorOptions->toJson()},
      {TaskFrom::videoChangeSpeed, f.changeSpeedOptions->toJson()},
      {TaskFrom::audioExtractor, f.audioExtractorOptions->toJson()},
      {TaskFrom::gifMaker, f.gifMakerOptions->toJson()},
      {TaskFrom::videoResizer, f.videoReSizerOptions->toJson()},
      {TaskFrom::videoFlipRotate, f.videoFlipRotateOptions->toJson()},
      {TaskFrom::audioConverter, f.audioConverterOptions->toJson()},
      {TaskFrom::audioWaveformVideo, f.audioWaveformOptions->toJson()},
      {TaskFrom::imageResizer, f.imageResizerOptions->toJson()},
      {TaskFrom::imageCompressor, f.imageCompressorOptions->toJson()},
      {TaskFrom::imageConverter, f.imageConverterOptions->toJson()},
      {TaskFrom::imageCropFlipRotate, f.imageEditorOptions->toJson()},
      {TaskFrom::gifCompressor, f.imageGifCompressorOptions->toJson()},
  };
  for (const auto& c : cases) {
    // Only the origin changes between rows; the options stay the same throughout.
    f.from = c.from;
    EXPECT_EQ(getOptions(f), c.expected) << taskFromName(c.from).toStdString();
  }
}

// Compares key lists, which shows what is dropped: path, information and trim for the mergers,
// clips and infos for the editor. The video merger holds two entries here, yet the summary is a
// single object with the shared settings.
TEST(TaskOptionsSummary, MergersAndTheEditorLeaveOutInputsTrimsAndClips) {
  OutputFile f = fullRecord();
  f.from = TaskFrom::videoMerger;
  EXPECT_EQ(keysOf(getOptions(f)),
            Keys({"fit", "resolution", "format", "ratio", "outputPath", "deleteOriginalFile", "audioTrackNo"}));
  f.from = TaskFrom::audioMerger;
  EXPECT_EQ(keysOf(getOptions(f)),
            Keys({"format", "outputPath", "bitrate", "sampleRate", "deleteOriginalFile"}));
  f.from = TaskFrom::videosPlayground;
  EXPECT_EQ(keysOf(getOptions(f)), Keys({"id", "aspectRatio", "aspectRatioName", "totalDuration", "fileName",
                                         "outputPath", "paddingColor", "lastRun"}));
}

// The origin names a tool whose options were never set. One record would need a list and the other
// a single options record, and both cases have to end in null without touching the empty optional.
TEST(TaskOptionsSummary, AMissingRecordGivesNullRatherThanACrash) {
  const OutputFile f(TaskFrom::videoMerger, MediaInformation(), "/a", OutputStatus::success);
  EXPECT_TRUE(getOptions(f).is_null());
  const OutputFile g(TaskFrom::imageConverter, MediaInformation(), "/a", OutputStatus::success);
  EXPECT_TRUE(getOptions(g).is_null());
}
