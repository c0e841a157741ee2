/*
 * Runs one table of device-style recordings through two tools with the real programs: the
 * converter by way of its page, the compressor by calls on the provider. A row is first made into
 * a two-second file and probed, so that the result can be held against what the file truly
 * contains. The task is then followed through the provider's `outputs`, which fill when it is
 * taken up and empty when it is done. The history row read from the cache database leads to the
 * output file, whose codecs and length are checked. Toasts on the shared feedback object stand for
 * a refused file.
 */
#include <memory>
#include <ostream>
#include <string>

#include <QFileInfo>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include "models/app_database.h"
#include "providers/task_provider.h"
#include "screens/video/video_converter.h"
#include "support/camera_media.h"
#include "support/screen_driver.h"
#include "utils/cache/cache.h"
#include "video/page_host.h"
#include "video/video_test_support.h"
#include "widgets/my_page.h"
#include "widgets/page_action_button.h"

// Files as camcorders, discs, broadcast captures and phones write them, dropped on the video
// converter: each is taken for what it holds and made an MP4 of its whole length.
namespace {

using video_test::awaitTask;
using video_test::outputFacts;
using video_test::probe;
using video_test::VideoTest;
using video_test::waitUntil;

// The ending in `file` and the container asked for in `deviceArgs` are independent, so a row can
// carry a name that says nothing of its content: show.rec is written as an MPEG transport stream.
struct Recording {
  const char* name;
  const char* file;
  QSize size;
  QStringList deviceArgs;
  // GoogleTest prints a parameter through this operator; without one it would fall back to dumping
  // the bytes of the struct.
  friend std::ostream& operator<<(std::ostream& out, const Recording& r) { return out << r.name; }
};

class DeviceRecordings : public VideoTest, public ::testing::WithParamInterface<Recording> {};

TEST_P(DeviceRecordings, AreTakenAsVideosAndConvertedWhole) {
  const Recording& r = GetParam();
  useRealTools();
  const QString recording = fixtures::recordedAs(folder("card"), r.file, r.size, 2.0, r.deviceArgs);
  ASSERT_FALSE(recording.isEmpty());
  const MediaInformation made = probe(recording);
  ASSERT_TRUE(made.hasVideo() && made.hasAudio()) << "the device's file holds a picture and sound";
  // The probed length is the yardstick, not the 2.0 asked for, since a container may round it. A
  // file with no stated length gives 0, and the duration check at the end then fails for an output
  // longer than 0.15 s.
  const double length = made.fileFormatInfo.duration.value_or("0").toDouble();

  auto provider = makeProvider();
  provider->openScreen("videoConverter");
  {
    PageHost<VideoConverter> host(*provider);
    ASSERT_TRUE(screen_driver::dropFiles(host.window.get(), {recording}));
    // A toast ends the wait as well as an accepted input does, so a refused file fails at the
    // checks below with the toast's text instead of running out the wait.
    ASSERT_TRUE(waitUntil([&] { return host.page->inputs().size() == 1 || !feedback->toasts().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return feedback->openCards() == 0; }));
    EXPECT_TRUE(feedback->toasts().isEmpty()) << feedback->toasts().join("; ").toStdString();
    ASSERT_EQ(host.page->inputs().size(), 1);
    QTest::mouseClick(host.page->page()->actionButton(), Qt::LeftButton);
    // The list is empty before the click too, so it has to be seen filled first; the wait for an
    // empty list would otherwise pass before the task had begun.
    ASSERT_TRUE(waitUntil([&] { return !provider->outputs.isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return provider->outputs.isEmpty(); }, 180000));
  }
  const QList<OutputFile> rows = awaitTask(Cache::database().getHistory(0, TaskFrom::all));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.front().status, OutputStatus::success);
  ASSERT_TRUE(rows.front().outputPath.has_value());
  EXPECT_EQ(QFileInfo(*rows.front().outputPath).suffix(), "mp4");
  const auto facts = outputFacts(*rows.front().outputPath);
  EXPECT_EQ(facts.videoCodec, "h264");
  // The expected size comes from the probed stream and not from `r.size`, so device arguments that
  // set a frame size of their own do not upset the check.
  EXPECT_EQ(facts.size, QSize(made.firstVideoStream()->width, made.firstVideoStream()->height));
  EXPECT_EQ(facts.audioCodec, "aac");
  // For a recording of exactly 2.0 s this accepts 1.85 to 2.15 s, which leaves room for frame and
  // audio packet rounding but not for a conversion that lost part of the clip.
  EXPECT_NEAR(facts.duration, length, 0.15);
  EXPECT_TRUE(feedback->toasts().isEmpty()) << feedback->toasts().join("; ").toStdString();
}

// The compressor keeps the input's container where its codecs fit in it, and writes MP4 where
// the container holds only its devices' own (DV, DVD, MXF, Ogg) or the name names none.
TEST_P(DeviceRecordings, AreCompressedIntoTheirOwnContainerOrMp4) {
  const Recording& r = GetParam();
  useRealTools();
  const QString recording = fixtures::recordedAs(folder("card"), r.file, r.size, 2.0, r.deviceArgs);
  ASSERT_FALSE(recording.isEmpty());
  const double length = probe(recording).fileFormatInfo.duration.value_or("0").toDouble();
  auto provider = makeProvider();
  provider->openScreen("videoCompressor");
  // No page takes part here: the call is awaited so that the accepted file is in the provider's
  // map before the list is copied out and queued.
  awaitTask(provider->addInputVideos({recording}, nullptr));
  EXPECT_TRUE(feedback->toasts().isEmpty()) << feedback->toasts().join("; ").toStdString();
  const InputVideoList inputs = provider->inputVideos["videoCompressor"];
  ASSERT_EQ(inputs.size(), 1);
  provider->addToQueue(inputs, nullptr, TaskFrom::videoCompressor);
  ASSERT_TRUE(waitUntil([&] { return !provider->outputs.isEmpty(); }));
  ASSERT_TRUE(waitUntil([&] { return provider->outputs.isEmpty(); }, 180000));
  const QList<OutputFile> rows = awaitTask(Cache::database().getHistory(0, TaskFrom::all));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.front().status, OutputStatus::success);
  ASSERT_TRUE(rows.front().outputPath.has_value());
  const QString own = QFileInfo(recording).suffix().toLower();
  // Both sides are compared in lower case. 00001.MTS gives "mts", which is listed, so "mts" is
  // expected; tape.dv gives "dv" and show.rec gives "rec", neither listed, so both must become
  // "mp4".
  const bool fits = QStringList{"ts", "mts", "m2ts", "m4v"}.contains(own);
  EXPECT_EQ(QFileInfo(*rows.front().outputPath).suffix().toLower(), fits ? own : QString("mp4"));
  const auto facts = outputFacts(*rows.front().outputPath);
  EXPECT_EQ(facts.videoCodec, "h264");
  EXPECT_FALSE(facts.audioCodec.isEmpty());
  EXPECT_NEAR(facts.duration, length, 0.15);
}

// Nine rows under two TEST_P bodies make eighteen tests. The lambda turns `name` into the test's
// suffix, so a new row needs a unique name made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    FromCamerasDiscsAndCaptures, DeviceRecordings,
    ::testing::Values(
        // A DVB-T receiver records the broadcast's transport stream as it comes: MPEG-2 and MP2.
        Recording{"dvb_ts",
                  "capture.ts",
                  QSize(720, 576),
                  {"-c:v", "mpeg2video", "-b:v", "4M", "-c:a", "mp2", "-f", "mpegts"}},
        // AVCHD camcorders: H.264 and AC-3 in 192-byte-packet transport streams.
        Recording{"avchd_mts",
                  "00001.MTS",
                  QSize(640, 360),
                  {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "ac3", "-f", "mpegts", "-mpegts_m2ts_mode", "1"}},
        Recording{"avchd_m2ts",
                  "00002.m2ts",
                  QSize(480, 272),
                  {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "ac3", "-f", "mpegts", "-mpegts_m2ts_mode", "1"}},
        Recording{"dv_tape", "tape.dv", QSize(720, 576), {"-target", "pal-dv"}},
        Recording{"dvd_vob", "VTS_01_1.VOB", QSize(720, 576), {"-target", "pal-dvd"}},
        Recording{"mxf",
                  "A001C002.mxf",
                  QSize(1280, 720),
                  {"-c:v", "mpeg2video", "-b:v", "10M", "-c:a", "pcm_s16le", "-f", "mxf"}},
        Recording{"theora_ogv", "commons.ogv", QSize(320, 240), {"-c:v", "libtheora", "-c:a", "libvorbis"}},
        Recording{"m4v", "phone.m4v", QSize(360, 640), {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}},
        // A receiver that names its recordings by its own ending: what the file holds decides.
        Recording{"unnamed_ts",
                  "show.rec",
                  QSize(320, 240),
                  {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-f", "mpegts"}}),
    [](const ::testing::TestParamInfo<Recording>& info) { return std::string(info.param.name); });

}  // namespace
