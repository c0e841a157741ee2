#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QDir>
#include <QRect>
#include <QSize>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "providers/tools/video/flip_rotate_tasks.h"
#include "providers/tools/video/video_change_speed_tasks.h"
#include "providers/tools/video/video_compressor_tasks.h"
#include "providers/tools/video/video_converter_tasks.h"
#include "providers/tools/video/video_merger_tasks.h"
#include "providers/tools/video/video_resizer_tasks.h"
#include "support/media_fixtures.h"
#include "support/phone_media.h"
#include "video/video_test_support.h"

// Files as phones, cameras and downloads make them, through the tools' argument lists on the
// real ffmpeg, checked with ffprobe and by their decoded pixels.
namespace {

using namespace std::chrono_literals;
using fixtures::runFfmpeg;
using video_test::probe;
using video_test::probedInput;

QSize storedSize(const MediaInformation& info) {
  const VideoStream* video = info.firstVideoStream();
  return video ? QSize(static_cast<int>(video->width), static_cast<int>(video->height)) : QSize();
}

// ---- A phone's portrait video: stored landscape with a rotation flag ----

struct TurnRow {
  int degrees;
  QString fit;
};

void PrintTo(const TurnRow& row, std::ostream* out) { *out << row.degrees << " " << row.fit.toStdString(); }

std::vector<TurnRow> turnRows() {
  std::vector<TurnRow> rows;
  for (int degrees : {90, 180, 270}) {
    for (const QString& fit : {QString("blur"), QString("#000000")}) rows.push_back({degrees, fit});
  }
  return rows;
}

// A flagged clip with a tone and its upright copy per turn, made once for every case.
struct PhoneClip {
  QString rotated;
  QString upright;
};

const PhoneClip& phoneClip(int degrees) {
  static QTemporaryDir dir;
  static std::map<int, PhoneClip>* made = new std::map<int, PhoneClip>;
  auto found = made->find(degrees);
  if (found == made->end()) {
    PhoneClip clip;
    const QString name = QStringLiteral("rot%1.mp4").arg(degrees);
    clip.rotated = fixtures::rotatedClip(dir.path(), name, QSize(64, 36), degrees, 1.0, true);
    if (!clip.rotated.isEmpty()) clip.upright = fixtures::uprightCopy(dir.path(), "upright_" + name, clip.rotated);
    found = made->emplace(degrees, clip).first;
  }
  return found->second;
}

// What a phone's portrait video shows: 36 x 64 upright unless turned a half turn.
QSize uprightSize(int degrees) { return degrees == 180 ? QSize(64, 36) : QSize(36, 64); }

TEST(RotatedPhoneVideoInfo, ShowsItsUprightSizeAlsoFromTheStoredRecord) {
  for (int degrees : {90, 180, 270}) {
    SCOPED_TRACE(degrees);
    const PhoneClip& clip = phoneClip(degrees);
    ASSERT_FALSE(clip.rotated.isEmpty() || clip.upright.isEmpty());
    const QSize shown = uprightSize(degrees);
    // The flagged file stores the phone's landscape pixels; the upright copy carries no flag.
    const MediaInformation info = probe(clip.rotated);
    EXPECT_EQ(storedSize(info), QSize(64, 36));
    EXPECT_EQ(storedSize(probe(clip.upright)), shown);
    EXPECT_EQ(probe(clip.upright).resolution(), QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height()));
    EXPECT_EQ(info.resolution(), QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height()));
    EXPECT_EQ(info.resolutionSize(), QSizeF(shown));
    // The history keeps the record as JSON and shows the size from there.
    EXPECT_EQ(MediaInformation::fromJson(info.toJson()).resolution(), info.resolution());
  }
}

class RotatedPhoneVideo : public ::testing::TestWithParam<TurnRow> {
 protected:
  void SetUp() override {
    const PhoneClip& clip = phoneClip(GetParam().degrees);
    ASSERT_FALSE(clip.rotated.isEmpty() || clip.upright.isEmpty());
    rotated = clip.rotated;
    upright = clip.upright;
  }

  QString out(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  QString rotated;
  QString upright;
};

// The resizer fits the upright picture into its frame: pixel for pixel what it makes of the
// same picture stored upright. Before, a quarter-turned picture was stretched over the whole
// frame with no fill beside it.
TEST_P(RotatedPhoneVideo, ResizerFitsTheUprightPicture) {
  const TurnRow row = GetParam();
  const QSizeF frame(160, 90);
  QString log;
  ASSERT_TRUE(
      runFfmpeg(VideoResizerTasks::_getFFmpegCommand(*probedInput(rotated), out("r.mp4"), frame, row.fit, "Auto"), &log))
      << log.toStdString();
  ASSERT_TRUE(
      runFfmpeg(VideoResizerTasks::_getFFmpegCommand(*probedInput(upright), out("u.mp4"), frame, row.fit, "Auto"), &log))
      << log.toStdString();
  const MediaInformation made = probe(out("r.mp4"));
  EXPECT_EQ(storedSize(made), QSize(160, 90));
  EXPECT_EQ(made.audioCount(), 1);
  fixtures::expectSamePictures(out("r.mp4"), out("u.mp4"));
  if (row.fit == QLatin1String("#000000") && row.degrees != 180) {
    // The upright 36 x 64 picture is 50 x 90 in the frame: black bands of 55 pixels beside it.
    const std::vector<QImage> frames = fixtures::grayFrames(out("r.mp4"));
    ASSERT_FALSE(frames.empty());
    EXPECT_LT(fixtures::meanGray(frames.front(), QRect(0, 0, 50, 90)), 20);
    EXPECT_LT(fixtures::meanGray(frames.front(), QRect(110, 0, 50, 90)), 20);
    EXPECT_GT(fixtures::meanGray(frames.front(), QRect(60, 0, 40, 90)), 40);
  }
}

// The merger sizes its frame ("copy": the widest upright picture) and fits each picture upright.
TEST_P(RotatedPhoneVideo, MergerFitsTheUprightPicture) {
  const TurnRow row = GetParam();
  static QTemporaryDir sources;
  static const QString landscape = fixtures::videoWithTone(sources.path(), "landscape.mp4", 1.0, QSize(48, 36));
  ASSERT_FALSE(landscape.isEmpty());
  const auto merge = [&](const QString& phone, const QString& output) {
    const InputVideoList inputs{probedInput(landscape), probedInput(phone)};
    const QSizeF size = VideoMergerTasks::frameSizeOf(inputs, "copy");
    QString log;
    EXPECT_TRUE(runFfmpeg(VideoMergerTasks::_getFFmpegCommand(inputs, output, size, row.fit, "Auto",
                                                              VideoMergerTasks::expectedDuration(inputs)),
                          &log))
        << log.toStdString();
    return size;
  };
  const QSizeF size = merge(rotated, out("r.mp4"));
  EXPECT_EQ(size, row.degrees == 180 ? QSizeF(64, 36) : QSizeF(48, 36));
  merge(upright, out("u.mp4"));
  EXPECT_EQ(storedSize(probe(out("r.mp4"))), size.toSize());
  fixtures::expectSamePictures(out("r.mp4"), out("u.mp4"));
}

INSTANTIATE_TEST_SUITE_P(EveryTurnBothFits, RotatedPhoneVideo, ::testing::ValuesIn(turnRows()),
                         [](const ::testing::TestParamInfo<TurnRow>& info) {
                           return "turned" + std::to_string(info.param.degrees) +
                                  (info.param.fit == "blur" ? "_blur" : "_colour");
                         });

// ---- A variable frame rate: 3 s at 24 fps, then 3 s at 60 fps ----

struct TimingRow {
  const char* name;
  QString output;
  // The argument list of the tool for the input and output; the factor its speed divides by.
  std::function<QStringList(const InputVideo&, const QString&)> command;
  double speed;
};

void PrintTo(const TimingRow& row, std::ostream* out) { *out << row.name; }

std::vector<TimingRow> timingRows() {
  const auto compress = [](const InputVideo& in, const QString& out) {
    return VideoCompressorTasks::_getCommand(in, out, "23", VideoCompressorTasks::bitrateCeiling(in.mediaInformation),
                                             VideoCompressorTasks::isWebmOutput(out));
  };
  const auto speed = [](QString label) {
    return [label](const InputVideo& in, const QString& out) {
      return VideoChangeSpeedTasks::_getChangeSpeed(in, out, label);
    };
  };
  return {
      {"compressorMp4", "c.mp4", compress, 1},
      {"compressorMov", "c.mov", compress, 1},
      {"compressorMkv", "c.mkv", compress, 1},
      {"changeSpeed1xMp4", "s.mp4", speed("1x"), 1},
      {"changeSpeed2xMp4", "s.mp4", speed("2x"), 2},
      {"changeSpeedHalfMov", "s.mov", speed("0.5x"), 0.5},
      {"converterMp4", "v.mp4",
       [](const InputVideo& in, const QString& out) {
         return VideoConverterTasks::_getConvertCommand(in, out, "copy", "h264");
       },
       1},
      {"resizerMp4", "r.mp4",
       [](const InputVideo& in, const QString& out) {
         return VideoResizerTasks::_getFFmpegCommand(in, out, {64, 36}, "#000000", "Auto");
       },
       1},
      {"flipRotateMp4", "f.mp4",
       [](const InputVideo& in, const QString& out) {
         return FlipRotateTasks::_getFlipRotateCommand(in, out, 0, true, false);
       },
       1},
  };
}

class VariableRateVideo : public ::testing::TestWithParam<TimingRow> {};

// Every frame is kept at its own time: 252 frames, 24 a second for the first half and 60 for
// the second (over the speed). Before, an MP4 or MOV came out at a constant 120 fps of 719
// frames, and the compressor saved almost nothing.
TEST_P(VariableRateVideo, KeepsEveryFrameAtItsOwnTime) {
  const TimingRow row = GetParam();
  QTemporaryDir dir;
  static QTemporaryDir sources;
  static const QString source = fixtures::variableRateClip(sources.path(), "vfr.mp4", QSize(64, 36), true);
  ASSERT_FALSE(source.isEmpty());
  ASSERT_EQ(fixtures::frameTimes(source).size(), 252u);
  const QString output = dir.filePath(row.output);
  QString log;
  ASSERT_TRUE(runFfmpeg(row.command(*probedInput(source), output), &log)) << log.toStdString();

  const std::vector<double> times = fixtures::frameTimes(output);
  ASSERT_EQ(times.size(), 252u);
  // The mean step between frames: 1/24 s over the first 72 frames, 1/60 s over the last 180
  // (a sped-up picture's times fall on the steps of the highest rate, so single steps vary).
  EXPECT_NEAR((times[71] - times[0]) / 71, 1.0 / 24 / row.speed, 0.002 / row.speed);
  EXPECT_NEAR((times[251] - times[72]) / 179, 1.0 / 60 / row.speed, 0.001 / row.speed);
  EXPECT_NEAR(fixtures::streamSeconds(output, "v:0"), 6.0 / row.speed, 0.1);
  EXPECT_EQ(probe(output).audioCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(ReencodingTools, VariableRateVideo, ::testing::ValuesIn(timingRows()),
                         [](const ::testing::TestParamInfo<TimingRow>& info) { return std::string(info.param.name); });

// ---- Clips without sound: silence for their whole length, wherever they stand ----

// One entry per merge and fill, so that the real runs spread over the cores.
struct MergerSilentCase {
  const char* name;
  std::vector<std::string> inputs;  // "tone", "mute" (no sound) or "program" (MPEG-2, no sound)
  double seconds;
  const char* fit;
};

std::ostream& operator<<(std::ostream& out, const MergerSilentCase& c) { return out << c.name; }

class MergerSilentInputs : public ::testing::TestWithParam<MergerSilentCase> {};

TEST_P(MergerSilentInputs, EverySilentInputBringsSilenceForItsWholeLength) {
  const MergerSilentCase& c = GetParam();
  QTemporaryDir dir;
  InputVideoList inputs;
  for (const std::string& kind : c.inputs) {
    QString path;
    if (kind == "tone") path = fixtures::videoWithTone(dir.path(), "tone.mp4", 2.0, QSize(64, 36));
    if (kind == "mute") path = fixtures::videoOnly(dir.path(), "mute.mp4", 3.0, QSize(64, 36));
    // A camera's MPEG-2 program stream: starts late and has no sound.
    if (kind == "program") path = fixtures::mpeg2ProgramStream(dir.path(), "program.mpg", 2.0, QSize(72, 40));
    ASSERT_FALSE(path.isEmpty()) << kind;
    inputs << probedInput(path);
  }
  const QString output = dir.filePath("merged.mp4");
  QString log;
  ASSERT_TRUE(runFfmpeg(VideoMergerTasks::_getFFmpegCommand(inputs, output, VideoMergerTasks::frameSizeOf(inputs, "copy"),
                                                            c.fit, "Auto", VideoMergerTasks::expectedDuration(inputs)),
                        &log))
      << log.toStdString();
  EXPECT_EQ(probe(output).audioCount(), 1);
  EXPECT_NEAR(fixtures::streamSeconds(output, "v:0"), c.seconds, 0.1);
  EXPECT_NEAR(fixtures::streamSeconds(output, "a:0"), c.seconds, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Merges, MergerSilentInputs,
    ::testing::Values(MergerSilentCase{"silent_last_blur", {"tone", "mute"}, 5, "blur"},
                      MergerSilentCase{"silent_last_black", {"tone", "mute"}, 5, "#000000"},
                      MergerSilentCase{"silent_mpeg2_second_blur", {"tone", "program"}, 4, "blur"},
                      MergerSilentCase{"silent_mpeg2_second_black", {"tone", "program"}, 4, "#000000"},
                      MergerSilentCase{"silent_first_and_last_blur", {"mute", "tone", "program"}, 7, "blur"},
                      MergerSilentCase{"silent_first_and_last_black", {"mute", "tone", "program"}, 7, "#000000"},
                      MergerSilentCase{"all_silent_blur", {"mute", "program"}, 5, "blur"},
                      MergerSilentCase{"all_silent_black", {"mute", "program"}, 5, "#000000"}),
    [](const auto& info) { return std::string(info.param.name); });

// A trimmed silent input brings silence as long as its trimmed part.
TEST(MergerSilentClips, ATrimmedSilentInputBringsSilenceForItsPart) {
  QTemporaryDir dir;
  const QString tone = fixtures::videoWithTone(dir.path(), "tone.mp4", 1.0, QSize(64, 36));
  const QString mute = fixtures::videoOnly(dir.path(), "mute.mp4", 3.0, QSize(64, 36));
  ASSERT_FALSE(tone.isEmpty() || mute.isEmpty());
  auto silent = probedInput(mute);
  silent->videoMergerOptions.start = 500ms;
  silent->videoMergerOptions.end = 2000ms;
  const InputVideoList inputs{probedInput(tone), silent};
  const QString output = dir.filePath("merged.mp4");
  QString log;
  ASSERT_TRUE(runFfmpeg(VideoMergerTasks::_getFFmpegCommand(inputs, output, QSizeF(64, 36), "#000000", "Auto",
                                                            VideoMergerTasks::expectedDuration(inputs)),
                        &log))
      << log.toStdString();
  EXPECT_NEAR(fixtures::streamSeconds(output, "v:0"), 2.5, 0.1);
  EXPECT_NEAR(fixtures::streamSeconds(output, "a:0"), 2.5, 0.1);
}

}  // namespace
