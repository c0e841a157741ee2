#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <gtest/gtest.h>

#include "models/app_database.h"
#include "providers/task_provider.h"
#include "providers/tools/video_editor_tasks.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/playground_rects.h"
#include "support/await_task.h"
#include "support/fake_play_clock.h"
#include "support/fake_players.h"
#include "support/frame_code.h"
#include "support/media_fixtures.h"
#include "support/phone_media.h"
#include "support/row_names.h"
#include "support/wait.h"
#include "utils/cache/cache.h"
#include "utils/helpers.h"
#include "utils/value_tables.h"
#include "video_editor/editor_test_support.h"
#include "widgets/player/video_clip_player.h"
#include "worker/task_status_message.h"

namespace {

using editor_test::EditorTest;
using test_support::awaitTask;
using test_support::waitUntil;

// A test pattern of `size` at `rate`, with a tone unless `audio` is false.
QString makeClip(const QString& dir, const QString& name, QSize size, int rate, bool audio, double seconds) {
  const QString path = QDir(dir).filePath(name);
  QStringList args{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                   QStringLiteral("testsrc=size=%1x%2:rate=%3:duration=%4")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(rate)
                       .arg(seconds)};
  if (audio) {
    args << "-f" << "lavfi" << "-i" << QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds);
  }
  args << "-c:v" << "libx264" << "-preset" << "ultrafast" << "-pix_fmt" << "yuv420p";
  if (audio) args << "-c:a" << "aac" << "-shortest";
  args << path;
  return fixtures::runTool("/usr/bin/ffmpeg", args) ? path : QString();
}

struct Source {
  QString path;
  MediaInformation info;
};

Source source(const QString& dir, const QString& name, QSize size, int rate, bool audio, double seconds = 1.0) {
  const QString path = makeClip(dir, name, size, rate, audio, seconds);
  EXPECT_FALSE(path.isEmpty());
  return {path, editor_test::probe(path)};
}

ClipModel clipOf(const Source& s, int beginMs, int endMs) {
  const VideoStream* video = s.info.firstVideoStream();
  const QSizeF size(video ? video->width : 0, video ? video->height : 0);
  return ClipModel(std::chrono::milliseconds(beginMs), std::chrono::milliseconds(endMs),
                   QFileInfo(s.path).completeBaseName(), size, s.info.duration(), s.path);
}

VideoEditorOptions documentOf(std::vector<ClipModel> clips, const std::vector<Source>& sources, double ratio,
                              const QString& padding) {
  VideoEditorOptions::Infos infos;
  for (const Source& s : sources) infos[s.path] = s.info;
  return editor_test::document(std::move(clips), std::move(infos), ratio, "r", padding);
}

// One video and one audio stream, the frame W x H, the length close to the playground's.
void expectPlayable(const QString& output, const VideoEditorOptions& doc) {
  const MediaInformation out = editor_test::probe(output);
  EXPECT_EQ(out.videoCount(), 1);
  EXPECT_EQ(out.audioCount(), 1);
  const VideoStream* video = out.firstVideoStream();
  ASSERT_NE(video, nullptr);
  const QSizeF frame = VideoEditorTasks::outputFrame(doc);
  EXPECT_EQ(QSizeF(video->width, video->height), frame);
  EXPECT_EQ(video->pix_fmt.value_or(""), "yuv420p");
  const double expected = std::chrono::duration<double>(doc.totalDuration).count();
  EXPECT_NEAR(out.duration().count() / 1e6, expected, 0.15);
  // The sound lasts as long as the picture, also where clips without sound end the playground.
  EXPECT_NEAR(fixtures::streamSeconds(output, "v:0"), expected, 0.15);
  EXPECT_NEAR(fixtures::streamSeconds(output, "a:0"), expected, 0.15);
}

class ExportRealRunTest : public EditorTest {
 protected:
  void exportAndCheck(const VideoEditorOptions& doc, const QString& name) {
    const QString output = QDir(folder("out")).filePath(name + ".mp4");
    const QStringList args = VideoEditorTasks::_getFFmpegCommand(doc, output);
    QString log;
    ASSERT_TRUE(fixtures::runFfmpeg(args, &log)) << name.toStdString() << ": " << log.toStdString() << "\n"
                                                 << args.join(' ').toStdString();
    expectPlayable(output, doc);
  }
};

TEST_F(ExportRealRunTest, TwoClipsOfOneFileWithAColour) {
  const Source a = source(folder("in"), "a.mp4", QSize(320, 240), 25, true, 2.0);
  exportAndCheck(documentOf({clipOf(a, 0, 700), clipOf(a, 1200, 2000)}, {a}, 1.0, "#336699"), "one_file");
}

TEST_F(ExportRealRunTest, ClipsOfDifferentSizesAndRatesEndAtTheirTotal) {
  // A 30 fps and a 25 fps clip: without one rate for every chain this export never ends.
  const Source phone = source(folder("in"), "phone.mp4", QSize(240, 320), 30, true);
  const Source cam = source(folder("in"), "cam.mp4", QSize(320, 180), 25, true);
  const Source odd = source(folder("in"), "odd.mp4", QSize(162, 122), 24, true);
  for (const QString& padding : {QString("blur"), QString("#000000")}) {
    exportAndCheck(documentOf({clipOf(phone, 0, 1000), clipOf(cam, 0, 1000), clipOf(odd, 100, 900)},
                              {phone, cam, odd}, 16.0 / 9.0, padding),
                   "mixed_" + QString(padding).remove('#'));
  }
}

// A phone's HDR (PQ) clip in the 8-bit export: mapped to standard range, its white card shows
// near white, where read as it is coded it showed at about 148 of 255.
TEST_F(ExportRealRunTest, AnHdrPhoneClipComesOutInStandardRange) {
  const QString path = fixtures::highRangePhoneClip(folder("in"), "hdr.mov", "smpte2084", QSize(320, 180));
  ASSERT_FALSE(path.isEmpty());
  const Source hdr{path, editor_test::probe(path)};
  const VideoEditorOptions doc = documentOf({clipOf(hdr, 0, 1000)}, {hdr}, 16.0 / 9.0, "#000000");
  exportAndCheck(doc, "hdr");
  const std::vector<QImage> frames = fixtures::grayFrames(QDir(folder("out")).filePath("hdr.mp4"));
  ASSERT_FALSE(frames.empty());
  const QImage& frame = frames[frames.size() / 2];
  const int w = frame.width();
  const int h = frame.height();
  EXPECT_GE(fixtures::meanGray(frame, QRect(w / 10, h * 2 / 5, w / 4, h / 5)), 205);
  const double grey = fixtures::meanGray(frame, QRect(w * 13 / 20, h * 2 / 5, w / 4, h / 5));
  EXPECT_GE(grey, 100);
  EXPECT_LE(grey, 160);
}

TEST_F(ExportRealRunTest, AClipWithoutAudioGetsSilence) {
  const Source a = source(folder("in"), "a.mp4", QSize(320, 240), 25, true);
  const Source mute = source(folder("in"), "mute.mp4", QSize(320, 240), 25, false, 3.0);
  exportAndCheck(documentOf({clipOf(a, 0, 1000), clipOf(mute, 0, 1000)}, {a, mute}, 4.0 / 3.0, "#000000"),
                 "silence_colour");
  // A silent clip last, and one between two with sound: silence for each one's whole part.
  exportAndCheck(documentOf({clipOf(a, 0, 1000), clipOf(mute, 500, 3000)}, {a, mute}, 1.0, "blur"),
                 "silence_last");
  exportAndCheck(documentOf({clipOf(mute, 0, 1500), clipOf(a, 0, 1000), clipOf(mute, 1000, 2500), clipOf(a, 0, 500)},
                            {a, mute}, 1.0, "#000000"),
                 "silence_between");
  exportAndCheck(documentOf({clipOf(mute, 0, 1000), clipOf(a, 0, 1000)}, {a, mute}, 0.5625, "blur"), "silence_blur");
  exportAndCheck(documentOf({clipOf(mute, 0, 1000)}, {mute}, 1.0, "blur"), "silence_only");
}

TEST_F(ExportRealRunTest, CropsWithBlurAndWithAColour) {
  const Source a = source(folder("in"), "a.mp4", QSize(320, 240), 25, true);
  ClipModel cropped = clipOf(a, 0, 1000);
  cropped.cropSize = QSizeF(135, 240);
  cropped.cropOffset = QPointF(92.5, 0);
  ClipModel offCentre = clipOf(a, 0, 1000);
  offCentre.cropSize = QSizeF(100, 100);
  offCentre.cropOffset = QPointF(200, 120);
  for (const QString& padding : {QString("blur"), QString("#FF8800")}) {
    exportAndCheck(documentOf({cropped, offCentre, clipOf(a, 0, 500)}, {a}, 0.5625, padding),
                   "crops_" + QString(padding).remove('#'));
  }
}

// One ctest entry per ratio: all of them take minutes on a busy machine.
class ExportRatioRunTest : public ExportRealRunTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ExportRatioRunTest, EveryRatioOfTheTable) {
  const Source wide = source(folder("in"), "wide.mp4", QSize(320, 180), 25, true);
  const Source tall = source(folder("in"), "tall.mp4", QSize(180, 320), 30, false);
  for (const auto& [name, row] : videoRatioValues()) {
    if (name.toStdString() != GetParam()) continue;
    const double ratio = row.value.toDouble();
    for (const QString& padding : {QString("blur"), QString("#000000")}) {
      SCOPED_TRACE(name.toStdString() + " " + padding.toStdString());
      exportAndCheck(documentOf({clipOf(wide, 0, 500), clipOf(tall, 0, 500)}, {wide, tall}, ratio, padding),
                     "ratio_" + QString(name).replace(':', '-') + "_" + QString(padding).remove('#'));
    }
  }
}

// Every ratio but "Auto", which the playground never offers.
QStringList offeredRatios() {
  QStringList keys = videoRatioValues().keys();
  keys.removeAll(QStringLiteral("Auto"));
  return keys;
}

INSTANTIATE_TEST_SUITE_P(Ratios, ExportRatioRunTest, ::testing::ValuesIn(test_support::rowKeys(offeredRatios())));

// The whole road: the export queued through the state holder runs on the worker and lands in
// the history as a playable file beside the first clip; a retry takes a new name and, once done,
// leaves no stale entry of the project to run again.
TEST_F(ExportRealRunTest, QueuedExportRunsOnTheWorkerAndARetryTakesANewName) {
  const Source a = source(folder("in"), "a.mp4", QSize(320, 240), 25, true);
  const Source mute = source(folder("in"), "mute.mp4", QSize(320, 240), 30, false);
  const VideoEditorOptions doc = documentOf({clipOf(a, 0, 1000), clipOf(mute, 0, 800)}, {a, mute}, 1.0, "blur");
  TaskProvider provider(feedback);
  auto* tasks = provider.tool<VideoEditorTasks>();
  ASSERT_NE(tasks, nullptr);
  awaitTask(tasks->vpAddToQueue(doc, nullptr));
  EXPECT_TRUE(feedback->toasts().isEmpty());
  EXPECT_EQ(provider.selectedTool, "output");
  ASSERT_TRUE(waitUntil([&] { return awaitTask(Cache::database().getTotalHistoryCount(TaskFrom::all)) == 1; }, 120000));
  QList<OutputFile> rows = awaitTask(Cache::database().getHistory(0, TaskFrom::all));
  ASSERT_EQ(rows.size(), 1);
  const OutputFile first = rows.first();
  EXPECT_EQ(first.status, OutputStatus::success);
  EXPECT_EQ(first.from, TaskFrom::videosPlayground);
  ASSERT_TRUE(first.outputPath && first.videoEditorOptions);
  EXPECT_EQ(QFileInfo(*first.outputPath).path(), QFileInfo(a.path).path());
  EXPECT_TRUE(QFileInfo(*first.outputPath).fileName().startsWith("my playground"));
  EXPECT_EQ(first.videoEditorOptions->id, doc.id);
  expectPlayable(*first.outputPath, doc);

  // Run again from a cancelled entry: the entry stays while the export runs and goes once it
  // succeeded, as a retried tool task's does.
  auto cancelled = std::make_shared<OutputFile>(first);
  cancelled->id = "cancelled-export";
  cancelled->status = OutputStatus::cancelled;
  provider.outputs.insert(cancelled);
  provider.retryTask(*cancelled, nullptr);
  EXPECT_TRUE(provider.outputs.contains(cancelled->id));
  ASSERT_TRUE(waitUntil([&] { return awaitTask(Cache::database().getTotalHistoryCount(TaskFrom::all)) == 2; }, 120000));
  rows = awaitTask(Cache::database().getHistory(0, TaskFrom::all));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_NE(rows[0].outputPath, rows[1].outputPath);
  EXPECT_TRUE(QFileInfo::exists(*rows[0].outputPath));
  EXPECT_TRUE(QFileInfo::exists(*rows[1].outputPath));
  EXPECT_FALSE(provider.outputs.contains(cancelled->id));
  provider.dispose();
}

TEST_F(ExportRealRunTest, AnExportThatCannotBeBuiltLeavesNoRecordAndSaysSomethingWentWrong) {
  const Source a = source(folder("in"), "a.mp4", QSize(320, 240), 25, true);
  TaskProvider provider(feedback);
  auto* tasks = provider.tool<VideoEditorTasks>();
  struct Case {
    const char* name;
    std::function<void(VideoEditorOptions&)> change;
  };
  const Case cases[] = {
      {"no clips", [](VideoEditorOptions& d) { d.clips.clear(); }},
      {"unsafe name", [](VideoEditorOptions& d) { d.fileName = "../escape"; }},
      {"unsafe fill", [](VideoEditorOptions& d) { d.paddingColor = "#000000;[0:v]"; }},
      {"no probe", [](VideoEditorOptions& d) { d.infos.clear(); }},
      {"no default folder", [](VideoEditorOptions& d) { d.outputPath = "Default"; }},
  };
  int toasts = 0;
  for (const Case& c : cases) {
    VideoEditorOptions doc = documentOf({clipOf(a, 0, 1000)}, {a}, 1.0, "blur");
    c.change(doc);
    awaitTask(tasks->vpAddToQueue(doc, nullptr));
    EXPECT_EQ(feedback->toasts().size(), ++toasts) << c.name;
    EXPECT_EQ(feedback->toasts().last(), "Something went wrong");
    EXPECT_TRUE(provider.outputs.isEmpty()) << c.name;
    EXPECT_EQ(provider.queuedCount, 0) << c.name;
  }
  provider.dispose();
}

}  // namespace

namespace {

// Every progress sample of a running export, as the outputs page receives them.
class ExportProgressRecorder : public QObject {
 public:
  explicit ExportProgressRecorder(TaskProvider& provider) {
    connect(&provider, &TaskProviderBase::statsStream, this,
            [this](const Statistics& sample) { samples.push_back(sample.percentage); });
  }
  std::vector<double> samples;
};

}  // namespace

// One progress value, against the whole export's length: never above 100, never going back.
TEST_F(ExportRealRunTest, ProgressIsOneValueAgainstTheWholeLength) {
  const Source a = source(folder("in"), "long a.mp4", QSize(320, 240), 25, true, 4.0);
  const Source b = source(folder("in"), "long b.mp4", QSize(640, 360), 30, false, 4.0);
  const VideoEditorOptions doc =
      documentOf({clipOf(a, 500, 3500), clipOf(b, 0, 4000), clipOf(a, 0, 2000)}, {a, b}, 9.0 / 16.0, "#000000");
  TaskProvider provider(feedback);
  ExportProgressRecorder recorder(provider);
  auto* tasks = provider.tool<VideoEditorTasks>();
  ASSERT_NE(tasks, nullptr);
  awaitTask(tasks->vpAddToQueue(doc, nullptr));
  ASSERT_TRUE(waitUntil([&] { return awaitTask(Cache::database().getTotalHistoryCount(TaskFrom::all)) == 1; }, 120000));
  ASSERT_FALSE(recorder.samples.empty());
  QStringList seen;
  for (double p : recorder.samples) seen << QString::number(p);
  const std::string all = seen.join(' ').toStdString();
  double last = 0;
  for (double p : recorder.samples) {
    EXPECT_GE(p, 0) << all;
    EXPECT_LE(p, 100) << all;
    EXPECT_GE(p, last - 1e-9) << all;
    last = p;
  }
  EXPECT_GT(last, 90) << all;
  provider.dispose();
}

namespace {

// Where a clip's picture of `source` pixels lands in the export's frame: fitted and centred.
QRect exportPicture(const VideoEditorOptions& doc, QSize source) {
  const QSizeF frame = VideoEditorTasks::outputFrame(doc);
  const int W = static_cast<int>(frame.width());
  const int H = static_cast<int>(frame.height());
  const QStringList sides = VideoEditorTasks::_getScaleFilter(W, H, source.width(), source.height())
                                .mid(QStringLiteral("scale=").size())
                                .split(':');
  const int w = sides.value(0).toInt();
  const int h = sides.value(1).toInt();
  return QRect((W - w) / 2, (H - h) / 2, w, h);
}

std::vector<fixtures::FrameCode> joined(std::vector<fixtures::FrameCode> a, const std::vector<fixtures::FrameCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// Clips that show their frame numbers, exported with the blur fill at three ratios (a solid
// colour beside it; one entry each, so that the exports spread over the cores): every frame of
// each clip's range comes out once, in order; before, each clip lost its last frame.
struct BlurFillCase {
  const char* name;
  double ratio;
  const char* padding;
};

class ExportRealRunFills : public ExportRealRunTest, public ::testing::WithParamInterface<BlurFillCase> {};

TEST_P(ExportRealRunFills, TheBlurFillKeepsEveryFrameOfEveryClipInOrder) {
  const BlurFillCase& c = GetParam();
  const QString first = fixtures::frameCodedClip(folder("in"), "first.mp4", 1, 1.0, "30", false, QSize(320, 180));
  const QString second = fixtures::frameCodedClip(folder("in"), "second.mp4", 2, 1.0, "30", false, QSize(320, 180));
  ASSERT_FALSE(first.isEmpty() || second.isEmpty());
  const std::vector<Source> sources{{first, editor_test::probe(first)}, {second, editor_test::probe(second)}};
  // The second clip starts 6 frames in: its range is its frames 6 to 29.
  const std::vector<fixtures::FrameCode> expected =
      joined(fixtures::codedFrames(1, 0, 29), fixtures::codedFrames(2, 6, 29));
  const QString padding = QString::fromLatin1(c.padding);
  const VideoEditorOptions doc =
      documentOf({clipOf(sources[0], 0, 1000), clipOf(sources[1], 200, 1000)}, sources, c.ratio, padding);
  const QString output = QDir(folder("out")).filePath(QStringLiteral("numbers_%1.mp4").arg(QString::fromLatin1(c.name)));
  QString log;
  ASSERT_TRUE(fixtures::runFfmpeg(VideoEditorTasks::_getFFmpegCommand(doc, output), &log)) << log.toStdString();
  EXPECT_EQ(fixtures::readFrameCodes(output, exportPicture(doc, QSize(320, 180))), expected);
}

INSTANTIATE_TEST_SUITE_P(Ratios, ExportRealRunFills,
                         ::testing::Values(BlurFillCase{"wide_blur", 16.0 / 9.0, "blur"},
                                           BlurFillCase{"wide_black", 16.0 / 9.0, "#000000"},
                                           BlurFillCase{"tall_blur", 9.0 / 16.0, "blur"},
                                           BlurFillCase{"tall_black", 9.0 / 16.0, "#000000"},
                                           BlurFillCase{"cinema_blur", 21.0 / 9.0, "blur"},
                                           BlurFillCase{"cinema_black", 21.0 / 9.0, "#000000"}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The playground's state over fake players and the real probe: clips of real files whose
// picture the export reads.
class PlaygroundRealFilesTest : public ExportRealRunTest {
 protected:
  std::unique_ptr<VideoEditorProvider> makeEditor(QSize pictureSize) {
    VideoEditorServices s;
    s.makePlayer = [pictureSize] {
      auto fake = std::make_unique<test_support::FakeVideoPlayer>();
      fake->openSize = pictureSize;
      return std::make_unique<VideoClipPlayer>(std::move(fake));
    };
    s.makeClock = [] { return std::make_unique<test_support::FakePlayClock>(); };
    s.probe = [](QString path) -> QCoro::Task<std::optional<MediaInformation>> { co_return editor_test::probe(path); };
    s.database = []() -> AppDatabase& { return Cache::database(); };
    s.feedback = feedback;
    s.loadSettle = std::chrono::milliseconds(0);
    return std::make_unique<VideoEditorProvider>(std::nullopt, std::move(s));
  }
};

}  // namespace

// A portrait clip with a 4:3 crop, cut in the middle: both parts keep the crop, also in the
// document as stored and opened again, so the export shows the cropped picture filling the 4:3
// frame for every frame; before, the second part came out uncropped between red bars.
TEST_F(PlaygroundRealFilesTest, BothPartsOfACutKeepTheCropIntoTheExport) {
  const QSize portrait(96, 160);
  const QString path = fixtures::frameCodedClip(folder("in"), "portrait.mp4", 1, 2.0, "30", false, portrait);
  ASSERT_FALSE(path.isEmpty());
  auto editor = makeEditor(portrait);
  awaitTask(editor->addFile(path));
  ASSERT_EQ(editor->clipsManager.size(), 1);
  editor->paddingColor = QStringLiteral("#FF0000");
  editor->chooseRatio(QStringLiteral("4:3"), 4.0 / 3.0);
  const ClipModel cropped = editor->clipsManager.at(0);
  ASSERT_TRUE(cropped.cropSize && cropped.cropOffset);
  EXPECT_EQ(*cropped.cropSize, QSizeF(96, 72));

  awaitTask(editor->seek(std::chrono::milliseconds(1000)));
  editor->cutAtCurrentDuration();
  ASSERT_EQ(editor->clipsManager.size(), 2);
  for (const ClipModel& part : editor->clipsManager.clips()) {
    EXPECT_EQ(part.cropSize, cropped.cropSize);
    EXPECT_EQ(part.cropOffset, cropped.cropOffset);
    EXPECT_EQ(part.audioTrackIndex, cropped.audioTrackIndex);
  }

  // Closed and opened again: the stored document is what the export gets.
  const VideoEditorOptions reopened = VideoEditorOptions::fromJson(editor->options().toJson());
  editor->dispose();
  ASSERT_EQ(reopened.clips.size(), 2u);
  const QString output = QDir(folder("out")).filePath("cut.mp4");
  QString log;
  ASSERT_TRUE(fixtures::runFfmpeg(VideoEditorTasks::_getFFmpegCommand(reopened, output), &log)) << log.toStdString();
  EXPECT_EQ(fixtures::readFrameCodes(output, exportPicture(reopened, QSize(96, 72))), fixtures::codedFrames(1, 0, 59));
}

namespace {

// One ctest entry per rotation, player and fill: all of them take minutes on a busy machine.
struct PhoneRotation {
  int degrees;
  bool playerReports;
  bool cropped;
};

void PrintTo(const PhoneRotation& r, std::ostream* out) {
  *out << r.degrees << (r.playerReports ? " reported" : " unknown") << (r.cropped ? " crop" : " fit");
}

std::vector<PhoneRotation> everyPhoneRotation() {
  std::vector<PhoneRotation> all;
  for (int degrees : {90, 180, 270}) {
    for (bool playerReports : {false, true}) {
      for (bool cropped : {true, false}) all.push_back({degrees, playerReports, cropped});
    }
  }
  return all;
}

class RotatedPhoneRealFilesTest : public PlaygroundRealFilesTest,
                                  public ::testing::WithParamInterface<PhoneRotation> {};

}  // namespace

// A phone's portrait video (landscape pixels with a rotation flag), whether its player does not
// know the picture yet or reports the stored pixels (as the player does whose output turns the
// picture): the clip, the preview, the ratio's crop and the export all take the upright picture,
// pixel for pixel as for the same picture stored upright. Before, the clip was landscape, the
// preview a landscape box and the export squashed the upright frames into a landscape picture.
TEST_P(RotatedPhoneRealFilesTest, ARotatedPhoneVideoIsShownCroppedAndExportedUpright) {
  for (int degrees : {90, 180, 270}) {
    if (degrees != GetParam().degrees) continue;
    SCOPED_TRACE(degrees);
    const QString name = QStringLiteral("phone%1.mp4").arg(degrees);
    const QString rotated = fixtures::rotatedClip(folder("in"), name, QSize(64, 36), degrees, 1.0, true);
    ASSERT_FALSE(rotated.isEmpty());
    const QString upright = fixtures::uprightCopy(folder("in"), "upright_" + name, rotated);
    ASSERT_FALSE(upright.isEmpty());
    const QSizeF shown = degrees == 180 ? QSizeF(64, 36) : QSizeF(36, 64);
    for (const auto& [playerReports, cropped] : {std::pair{false, true}, std::pair{false, false},
                                                 std::pair{true, true}, std::pair{true, false}}) {
      if (playerReports != GetParam().playerReports || cropped != GetParam().cropped) continue;
      SCOPED_TRACE(playerReports ? "the player reports the stored pixels" : "the player knows no size yet");
      SCOPED_TRACE(cropped ? "cropped to 1:1" : "fitted into 1:1");
      QStringList outputs;
      for (const QString& path : {rotated, upright}) {
        const QSize stored = editor_test::probe(path).firstVideoStream()->displaySize();
        auto editor = makeEditor(playerReports ? (path == rotated ? QSize(64, 36) : stored) : QSize());
        awaitTask(editor->addFile(path));
        ASSERT_EQ(editor->clipsManager.size(), 1);
        const ClipModel& clip = editor->clipsManager.at(0);
        EXPECT_EQ(clip.size, shown);
        const QSizeF preview = PlaygroundRects::previewSize(PlaygroundRects::videoSizeOf(clip, *editor));
        EXPECT_NEAR(preview.width() / preview.height(), shown.width() / shown.height(), 0.01);
        editor->paddingColor = QStringLiteral("#000000");
        editor->chooseRatio(QStringLiteral("1:1"), 1.0);
        if (!cropped) editor->removeCropToAsset();
        const VideoEditorOptions doc = editor->options();
        editor->dispose();
        outputs << QDir(folder("out")).filePath(QStringLiteral("%1_%2_%3%4.mp4")
                                                    .arg(outputs.isEmpty() ? "rotated" : "upright")
                                                    .arg(degrees)
                                                    .arg(cropped ? "crop" : "fit")
                                                    .arg(playerReports ? "_reported" : ""));
        QString log;
        ASSERT_TRUE(fixtures::runFfmpeg(VideoEditorTasks::_getFFmpegCommand(doc, outputs.last()), &log))
            << log.toStdString();
        expectPlayable(outputs.last(), doc);
      }
      fixtures::expectSamePictures(outputs[0], outputs[1]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rotations, RotatedPhoneRealFilesTest, ::testing::ValuesIn(everyPhoneRotation()));

// A typed name is taken by the file picker: a picture is refused by its name, as the tool
// pages refuse it, and never becomes a clip of no length.
TEST_F(PlaygroundRealFilesTest, APictureIsRefusedByItsName) {
  const QString picture = fixtures::stillImage(folder("in"), "photo.jpg", QSize(160, 90));
  ASSERT_FALSE(picture.isEmpty());
  auto editor = makeEditor(QSize(160, 90));
  awaitTask(editor->addFile(picture));
  EXPECT_TRUE(editor->clipsManager.isEmpty());
  EXPECT_EQ(editor->playerCount(), 0);
  EXPECT_EQ(feedback->toasts(), QStringList{"1 file is not a video file: photo.jpg."});
  editor->dispose();
}

// A playground made of a picture's single frame: ffmpeg exits 0 with an MP4 of audio alone. The
// export fails with its reason and leaves no such file behind.
TEST_F(ExportRealRunTest, AnExportWithNoVideoStreamFailsWithItsReason) {
  const QString picture = fixtures::stillImage(folder("in"), "photo.jpg", QSize(160, 90));
  ASSERT_FALSE(picture.isEmpty());
  const Source still{picture, editor_test::probe(picture)};
  const VideoEditorOptions doc = documentOf({clipOf(still, 0, 40)}, {still}, 16.0 / 9.0, "#000000");
  TaskProvider provider(feedback);
  std::shared_ptr<OutputFile> record;
  QObject context;
  QObject::connect(&provider, &TaskProviderBase::statusStream, &context, [&](const TaskStatusMessage& message) {
    if (message.status == OutputStatus::failed || message.status == OutputStatus::success) {
      record = provider.outputs.value(message.id);
    }
  });
  awaitTask(provider.tool<VideoEditorTasks>()->vpAddToQueue(doc, nullptr));
  ASSERT_TRUE(waitUntil([&] { return record != nullptr; }, 120000));
  EXPECT_EQ(record->status, OutputStatus::failed);
  EXPECT_EQ(record->failReason.value_or(""), "The output has no video stream: its inputs gave it no picture.");
  ASSERT_TRUE(record->outputPath.has_value());
  EXPECT_FALSE(QFileInfo::exists(*record->outputPath));
  provider.dispose();
}
