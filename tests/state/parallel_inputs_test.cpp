// Adding files probes several at once: the list keeps the given order, the toasts count as
// before, no more than the core count run together, and a page or state holder that goes away
// while probes run is never touched.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include "providers/task_provider.h"
#include "state/state_test_support.h"
#include "support/media_fixtures.h"
#include "utils/task_helper/task_helper.h"
#include "utils/thumbnails.h"

namespace {

using state_test::awaitTask;
using state_test::StateTest;
using state_test::waitUntil;

// A feedback that also keeps the context each toast was shown over.
class ContextFeedback : public RecordingFeedback {
 public:
  void showErrorMessage(QWidget* context, const QString& message) override {
    contexts.push_back(context);
    RecordingFeedback::showErrorMessage(context, message);
  }
  std::vector<QWidget*> contexts;
};

class ParallelInputsTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    feedback = contextFeedback;
  }
  void TearDown() override {
    provider.reset();
    StateTest::TearDown();
  }

  // ffmpeg and ffprobe stand-ins that run the real programs after a pause and write "start"
  // and "end" around each run into `<name>.live`, so the runs at once can be counted. A file
  // whose name holds "slow" makes ffprobe wait longer: later files then finish first.
  void useCountingTools(const QString& fastSleep = "0.1", const QString& slowSleep = "0.4") {
    const QString bin = folder("bin");
    for (const QString& name : {QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")}) {
      const QString live = bin + "/" + name + ".live";
      const QString preamble = QStringLiteral(R"SH(
last=
for a in "$@"; do last="$a"; done
printf 'start\n' >> '%1'
case "$last" in *slow*) sleep %3 & wait $! ;; *) sleep %4 & wait $! ;; esac
/usr/bin/%2 "$@"
rc=$?
printf 'end\n' >> '%1'
exit $rc
)SH")
                                   .arg(live, name, slowSleep, fastSleep);
      fake_tools::writeFakeTool(bin, name, 0, preamble);
    }
    putSetting("useLocalFfmpeg", bin + "/ffmpeg");
    putSetting("useLocalMagick", "/usr/bin/convert");
  }
  // The most runs of `name` that were under way at once.
  int mostAtOnce(const QString& name) const {
    const QString live = scratch() + "/bin/" + name + ".live";
    QFile file(live);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    int now = 0;
    int most = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (line == "start") most = std::max(most, ++now);
      if (line == "end") --now;
    }
    return most;
  }
  void makeProvider() { provider = std::make_unique<TaskProvider>(feedback); }
  // Every input of `list` has its thumbnail path within `timeoutMs`.
  static bool thumbnailsSet(const InputVideoList& list, int timeoutMs) {
    return waitUntil([&] {
      return std::all_of(list.begin(), list.end(), [](const auto& input) { return input->thumbnailPath.has_value(); });
    }, timeoutMs);
  }

  InputVideoList videos(const QString& page) const {
    const auto found = provider->inputVideos.find(page);
    return found == provider->inputVideos.end() ? InputVideoList{} : found->second;
  }
  QStringList pathsOf(const InputVideoList& list) const {
    QStringList paths;
    for (const auto& input : list) paths << input->path;
    return paths;
  }
  // `count` copies of one short clip, named `<stem><i>.mp4`.
  QStringList copies(const QString& dir, const QString& stem, int count) {
    const QString clip = fixtures::videoWithTone(folder("source"), "clip.mp4", 0.5);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
      const QString path = dir + "/" + stem + QString::number(i) + ".mp4";
      QFile::copy(clip, path);
      paths << path;
    }
    return paths;
  }

  std::shared_ptr<ContextFeedback> contextFeedback = std::make_shared<ContextFeedback>();
  std::unique_ptr<TaskProvider> provider;
};

TEST_F(ParallelInputsTest, TheListKeepsTheGivenOrderWhenLaterFilesFinishFirst) {
  useCountingTools();
  makeProvider();
  // More files than run at once: good ones, the early ones slow, with unreadable ones of each
  // sort in between.
  const int pairs = InputFiles::parallelLimit() / 2 + 1;
  const QString dir = folder("many");
  const QStringList slow = copies(dir, "slow", pairs);
  const QStringList quick = copies(dir, "quick", pairs);
  writeFile(dir + "/text.mp4", "not a video at all");
  writeFile(dir + "/empty.mkv", "");
  QDir(dir).mkpath("folder.mp4");
  QStringList given;
  QStringList expected;
  for (int i = 0; i < pairs; ++i) {
    given << slow[i] << quick[i];
    expected << slow[i] << quick[i];
    if (i == 0) given << dir + "/text.mp4" << dir + "/empty.mkv" << dir + "/missing.mp4";
    if (i == pairs - 1) given << dir + "/folder.mp4";
  }
  awaitTask(provider->addInputVideos(given, nullptr));
  EXPECT_EQ(pathsOf(videos("videoCompressor")), expected);
  EXPECT_EQ(feedback->toasts(),
            QStringList({"4 files couldn't be loaded: text.mp4, empty.mkv, missing.mp4 and 1 more."}));
  EXPECT_EQ(feedback->openCards(), 0);
  EXPECT_GE(mostAtOnce("ffprobe"), std::min(2, InputFiles::parallelLimit()));  // the probes did overlap
  // Every thumbnail follows, each named for its own file.
  const InputVideoList added = videos("videoCompressor");
  ASSERT_TRUE(thumbnailsSet(added, 30000));
  for (const auto& input : added) {
    EXPECT_EQ(*input->thumbnailPath, Thumbnails::inputPicturePath(input->path, "frame at 1 s"));
  }
}

TEST_F(ParallelInputsTest, NoMoreThanTheCoreCountRunAtOnce) {
  useCountingTools("0.3", "0.3");
  makeProvider();
  const int limit = InputFiles::parallelLimit();
  const QStringList paths = copies(folder("many"), "clip", limit + 2);
  awaitTask(provider->addInputVideos(paths, nullptr));
  const InputVideoList added = videos("videoCompressor");
  ASSERT_EQ(added.size(), paths.size());
  ASSERT_TRUE(thumbnailsSet(added, 30000));
  EXPECT_LE(mostAtOnce("ffprobe"), limit);
  EXPECT_GE(mostAtOnce("ffprobe"), std::min(2, limit));
  EXPECT_LE(mostAtOnce("ffmpeg"), limit);  // the thumbnails
  EXPECT_GE(mostAtOnce("ffmpeg"), std::min(2, limit));
}

TEST_F(ParallelInputsTest, FewerProbesAndThumbnailsOfLargePicturesRunAtOnce) {
  useCountingTools("0.3", "0.1");
  makeProvider();
  const QString big = scratch() + "/big.mp4";
  ASSERT_TRUE(fixtures::runTool("/usr/bin/ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                   "testsrc2=size=3840x2160:rate=25:duration=0.2", "-c:v", "libx264",
                                                   "-preset", "ultrafast", "-pix_fmt", "yuv420p", big}));
  const int limit = InputFiles::parallelLimit();
  QStringList paths;
  for (int i = 0; i < limit + 2; ++i) {
    paths << folder("many") + "/uhd" + QString::number(i) + ".mp4";
    QFile::copy(big, paths.last());
  }
  awaitTask(provider->addInputVideos(paths, nullptr));
  const InputVideoList added = videos("videoCompressor");
  ASSERT_EQ(added.size(), paths.size());
  ASSERT_TRUE(thumbnailsSet(added, 60000));
  // Each run holds a few 4K frames: four of them at most, whatever the core count; the probes
  // decode such frames too.
  EXPECT_LE(mostAtOnce("ffmpeg"), std::min(4, limit));
  EXPECT_LE(mostAtOnce("ffprobe"), std::min(4, limit));
  EXPECT_GE(mostAtOnce("ffprobe"), std::min(2, limit));
  EXPECT_GE(mostAtOnce("ffmpeg"), std::min(2, limit));
  for (const auto& input : added) EXPECT_TRUE(QFileInfo(*input->thumbnailPath).size() > 0) << input->path.toStdString();
}

TEST_F(ParallelInputsTest, TheToastsCountAsWhenFilesWereTakenOneAfterAnother) {
  useRealTools();
  makeProvider();
  provider->openScreen("videoAudioExtractor");
  const QString silent = fixtures::videoOnly(scratch(), "silent.mp4", 0.5);
  const QString tone = fixtures::videoWithTone(scratch(), "tone.mp4", 0.5);
  const QString other = fixtures::videoWithTone(scratch(), "other.mov", 0.5);
  writeFile(scratch() + "/bad.mp4", "no video");
  // A path given twice is decided twice: a listed one is skipped quietly, an unreadable or
  // refused one is counted again.
  awaitTask(provider->addInputVideos({silent, tone, scratch() + "/a.txt", scratch() + "/bad.mp4", tone,
                                      scratch() + "/bad.mp4", silent, other, scratch() + "/b.doc"},
                                     nullptr));
  EXPECT_EQ(pathsOf(videos("videoAudioExtractor")), QStringList({tone, other}));
  EXPECT_EQ(feedback->toasts(), QStringList({"2 files couldn't be loaded: bad.mp4, bad.mp4.",
                                             "2 files don't have audio: silent.mp4, silent.mp4.",
                                             "2 files are not video files: a.txt, b.doc."}));

  // Files already listed are not probed again and give no toast.
  feedback->clear();
  awaitTask(provider->addInputVideos({other, tone}, nullptr));
  EXPECT_EQ(videos("videoAudioExtractor").size(), 2);
  EXPECT_TRUE(feedback->toasts().isEmpty());
}

TEST_F(ParallelInputsTest, AProberThatCannotRunEndsTheAddWithOneMessage) {
  // ffmpeg without an ffprobe beside it.
  const QString bin = folder("bin");
  QFile::link("/usr/bin/ffmpeg", bin + "/ffmpeg");
  putSetting("useLocalFfmpeg", bin + "/ffmpeg");
  putSetting("useLocalMagick", "/usr/bin/convert");
  makeProvider();
  const QStringList paths = copies(folder("many"), "clip", InputFiles::parallelLimit() + 3);
  awaitTask(provider->addInputVideos(paths, nullptr));
  EXPECT_TRUE(videos("videoCompressor").isEmpty());
  EXPECT_EQ(feedback->toasts(), QStringList({"Something went wrong"}));
  EXPECT_EQ(feedback->openCards(), 0);
  EXPECT_TRUE(waitUntil([&] { return !reports->reports.empty(); }));
}

TEST_F(ParallelInputsTest, AClosedPageGetsNoToastAndTheFilesStillArrive) {
  useCountingTools("0.5", "0.5");
  makeProvider();
  auto* page = new QWidget;
  const QPointer<QWidget> watched(page);
  const QString dir = folder("many");
  QStringList paths = copies(dir, "clip", 3);
  writeFile(dir + "/bad.mp4", "no video");
  paths << dir + "/bad.mp4";
  QCoro::Task<void> adding = provider->addInputVideos(paths, page);
  ASSERT_TRUE(waitUntil([&] { return mostAtOnce("ffprobe") > 0; }));
  delete page;  // the user closed the page while its files are probed
  awaitTask(std::move(adding));
  EXPECT_EQ(videos("videoCompressor").size(), 3);
  EXPECT_EQ(feedback->toasts(), QStringList({"1 file couldn't be loaded: bad.mp4."}));
  ASSERT_EQ(contextFeedback->contexts.size(), 1u);
  EXPECT_EQ(contextFeedback->contexts[0], nullptr);
  EXPECT_TRUE(watched.isNull());
}

TEST_F(ParallelInputsTest, AStateHolderThatGoesAwayWhileProbingIsNotTouched) {
  useCountingTools("5", "5");
  struct Case {
    const char* name;
    bool destroy;  // else only disposed
  };
  for (const Case c : {Case{"disposed", false}, Case{"destroyed", true}}) {
    SCOPED_TRACE(c.name);
    feedback->clear();
    makeProvider();
    QFile::remove(scratch() + "/bin/ffprobe.live");
    const QStringList paths = copies(folder(c.name), "clip", InputFiles::parallelLimit() + 2);
    QCoro::Task<void> adding = provider->addInputVideos(paths, nullptr);
    ASSERT_TRUE(waitUntil([&] { return mostAtOnce("ffprobe") > 0; }));
    if (c.destroy) {
      provider.reset();
    } else {
      provider->dispose();
    }
    awaitTask(std::move(adding));
    EXPECT_TRUE(feedback->toasts().isEmpty());
    EXPECT_EQ(feedback->openCards(), 0);
    if (!c.destroy) {
      EXPECT_TRUE(videos("videoCompressor").isEmpty());
    }
    provider.reset();
  }
}

// An image ImageMagick cannot read at all is measured by ffprobe instead; a state holder that
// went away while ImageMagick was starting is not asked for its worker.
TEST_F(ParallelInputsTest, AStateHolderThatGoesAwayWhileImageMagickStartsIsNotTouched) {
  useRealTools();
  std::optional<QString>& magick = TaskHelper::instance().magickPath;
  const std::optional<QString> ownMagick = magick;
  magick = folder("gone") + "/magick";  // fails to start, after the add has waited for it
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "disposed");
    feedback->clear();
    makeProvider();
    provider->openScreen("imageResizer");
    const QString picture = fixtures::stillImage(folder("pictures"), "still.png", QSize(12, 10));
    QCoro::Task<void> adding = provider->addInputImages({picture}, nullptr);
    if (destroy) {
      provider.reset();
    } else {
      provider->dispose();
    }
    awaitTask(std::move(adding));
    EXPECT_TRUE(feedback->toasts().isEmpty());
    provider.reset();
  }
  magick = ownMagick;
}

TEST_F(ParallelInputsTest, AudioCoversAndImagesAreProbedInOrderToo) {
  useRealTools();
  makeProvider();
  provider->openScreen("audioMetadata");
  QStringList songs;
  for (int i = 0; i < 3; ++i) songs << fixtures::mp3WithCover(folder("music"), QString("covered%1.mp3").arg(i), 0.5);
  writeFile(scratch() + "/noise.mp3", "not audio");
  const QStringList given = {songs[0], scratch() + "/noise.mp3", songs[1], songs[2]};
  awaitTask(provider->addInputAudios(given, nullptr));
  const InputAudioList added = provider->inputAudios["audioMetadata"];
  ASSERT_EQ(added.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(added[i]->path, songs[i]);
  EXPECT_EQ(feedback->toasts(), QStringList({"1 file couldn't be loaded: noise.mp3."}));
  ASSERT_TRUE(waitUntil([&] {
    return std::all_of(added.begin(), added.end(), [](const auto& input) { return input->coverPath.has_value(); });
  }));
  for (const auto& input : added) EXPECT_EQ(input->audioMetadataOptions.artworkPath, input->coverPath);

  provider->openScreen("imageResizer");
  feedback->clear();
  QStringList pictures;
  for (int i = 0; i < 4; ++i) {
    pictures << fixtures::stillImage(folder("pictures"), QString("p%1.png").arg(i), QSize(10 + i, 20));
  }
  writeFile(scratch() + "/broken.png", "no picture");
  awaitTask(provider->addInputImages({pictures[0], scratch() + "/broken.png", pictures[1], pictures[2], pictures[3]},
                                     nullptr));
  const InputImageList images = provider->inputImages["imageResizer"];
  ASSERT_EQ(images.size(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(images[i]->path, pictures[i]);
    EXPECT_EQ(images[i]->width, 10 + i);
  }
  EXPECT_EQ(feedback->toasts(), QStringList({"1 file couldn't be loaded: broken.png."}));
}

}  // namespace
