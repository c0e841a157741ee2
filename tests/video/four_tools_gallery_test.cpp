// Renders the Change speed, Audio Extractor, Flip / Rotate and GIF Maker pages (three inputs,
// one with its own options open, one trimmed) and the outputs page with one finished task of
// each in both colour sets, for looking at. Runs only when TERVIK_GALLERY_DIR names the folder
// to write to.

#include <chrono>
#include <memory>

#include <QDateTime>
#include <QDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "models/app_database.h"
#include "providers/task_provider.h"
#include "providers/tools/video/audio_extractor_tasks.h"
#include "providers/tools/video/flip_rotate_tasks.h"
#include "providers/tools/video/gif_maker_tasks.h"
#include "providers/tools/video/video_change_speed_tasks.h"
#include "screens/output_list/output_list_controller.h"
#include "screens/output_list/output_list_page.h"
#include "screens/video/video_audio_extractor.h"
#include "screens/video/video_change_speed.h"
#include "screens/video/video_flip_rotate.h"
#include "screens/video/video_gif_maker.h"
#include "support/media_fixtures.h"
#include "utils/cache/cache.h"
#include "utils/cache/refresh_notifier.h"
#include "video/page_host.h"
#include "video/video_test_support.h"
#include "widgets/input_file_list.h"
#include "widgets/input_file_tile.h"

namespace {

using namespace std::chrono_literals;
using video_test::awaitTask;
using video_test::probedInput;
using video_test::spin;
using video_test::VideoTest;
using video_test::waitUntil;

// An unset variable and an empty one both give an empty string, which the fixture takes as the
// sign to skip.
QString fourToolsGalleryDir() { return qEnvironmentVariable("TERVIK_GALLERY_DIR"); }
const char* fourToolsSetName(const Fh& set) { return set.isDark() ? "dark" : "light"; }

// Holds three probed inputs of 1, 2 and 3 seconds that the tests dress with options before drawing
// them. `render` serves the four tool pages; the outputs test uses the inputs only as raw material
// for its history rows.
class FourToolsGallery : public VideoTest {
 protected:
  void SetUp() override {
    // The skip comes before the base SetUp, so an ordinary test run makes no media. GoogleTest
    // still calls TearDown after a skip, which is why that method asks for the folder again.
    if (fourToolsGalleryDir().isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
    VideoTest::SetUp();
    QDir().mkpath(fourToolsGalleryDir());
    useFakeFfmpeg();
    provider = makeProvider();
    const QString dir = folder("media");
    const QStringList names = {"holiday_trip.mp4", "interview_take2.mkv", "screen_capture.mov"};
    for (int i = 0; i < names.size(); ++i) {
      // The lengths grow with the index, so the third clip lasts 3 s and has room for the trim
      // from 0.5 to 2.5 s that the page tests give it.
      const QString path = fixtures::videoWithTone(dir, names[i], 1.0 + i, QSize(320, 180));
      ASSERT_FALSE(path.isEmpty());
      auto input = probedInput(path);
      input->thumbnailPath = fixtures::stillImage(dir, QString("thumb%1.jpg").arg(i), QSize(200, 112));
      inputs << input;
    }
    // The second input carries two tagged audio tracks, for the extractor's track menu.
    AudioStream french = inputs[1]->mediaInformation.audioStreams.begin()->second;
    // `french` was copied from the first track before this line, so both share the same stream
    // facts and differ only in their tags. The copy is then added to the map under a key of its
    // own, 5.
    inputs[1]->mediaInformation.audioStreams.begin()->second.tags = Json{{"language", "eng"}};
    french.tags = Json{{"language", "fre"}};
    inputs[1]->mediaInformation.audioStreams[5] = french;
  }
  void TearDown() override {
    provider.reset();
    // The base is torn down only if it was set up, which a skipped test never did. Resetting the
    // provider above is harmless then, as the pointer is still null.
    if (!fourToolsGalleryDir().isEmpty()) VideoTest::TearDown();
  }

  template <class Page>
  void render(const QString& screenId, const QString& name, auto setOptions) {
    // Options are set once, ahead of both colour sets, so the dark and the light picture show the
    // same state.
    setOptions();
    for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
      provider->openScreen(screenId);
      // The list is put into the provider after the screen is opened and before the page is built,
      // so the page finds its three inputs when it is created.
      provider->inputVideos[screenId] = inputs;
      PageHost<Page> host(*provider, *set, 1040);
      // Rows may be built after the page appears, and `tileAt(1)` needs the second one to exist.
      ASSERT_TRUE(waitUntil([&] { return host.page->list()->builtRowCount() == 3; }));
      host.page->list()->tileAt(1)->setExpanded(true);
      // Lets pending events run, so the expanded tile is laid out before the window is grabbed.
      spin(50);
      // The set's name keeps the two pictures apart: change_speed_page_dark.png and
      // change_speed_page_light.png.
      const QString path = QDir(fourToolsGalleryDir()).filePath(name + "_" + fourToolsSetName(*set) + ".png");
      ASSERT_TRUE(host.window->grab().save(path)) << path.toStdString();
    }
  }

  std::unique_ptr<TaskProvider> provider;
  // Kept in the fixture and not only in the provider, so that the option callbacks can change the
  // entries before `render` hands them over.
  InputVideoList inputs;
};

TEST_F(FourToolsGallery, ChangeSpeedPage) {
  render<VideoChangeSpeed>("videoChangeSpeed", "change_speed_page", [&] {
    inputs[1]->changeSpeedOptions.speed = "3x";
    inputs[1]->changeSpeedOptions.deleteOriginalFile = true;
    // Keeps the 2 s between 0.5 and 2.5 s of the 3 s clip, so the third tile shows a trim that
    // lies inside its length.
    inputs[2]->changeSpeedOptions.start = 500ms;
    inputs[2]->changeSpeedOptions.end = 2500ms;
  });
}

TEST_F(FourToolsGallery, AudioExtractorPage) {
  render<VideoAudioExtractor>("videoAudioExtractor", "audio_extractor_page", [&] {
    inputs[1]->audioExtractorOptions.format = "flac";
    inputs[1]->audioExtractorOptions.trackNo = 1;
    inputs[2]->audioExtractorOptions.start = 500ms;
    inputs[2]->audioExtractorOptions.end = 2500ms;
  });
}

TEST_F(FourToolsGallery, FlipRotatePage) {
  render<VideoFlipRotate>("videoFlipRotate", "flip_rotate_page", [&] {
    *provider->tool<FlipRotateTasks>()->defaults.flipHorizontal = true;
    *provider->tool<FlipRotateTasks>()->defaults.rotation = 90;
    // The second input differs from the defaults above in all three values: flipped vertically
    // instead of horizontally, and turned by 270 instead of 90. Its tile is the one `render`
    // opens, so the picture shows a file's own options.
    inputs[1]->videoFlipRotateOptions.flipHorizontal = false;
    inputs[1]->videoFlipRotateOptions.flipVertical = true;
    inputs[1]->videoFlipRotateOptions.rotation = 270;
    inputs[2]->videoFlipRotateOptions.start = 500ms;
    inputs[2]->videoFlipRotateOptions.end = 2500ms;
  });
}

TEST_F(FourToolsGallery, GifMakerPage) {
  render<VideoGifMaker>("videoGifMaker", "gif_maker_page", [&] {
    inputs[1]->gifMakerOptions.framerate = "15";
    inputs[1]->gifMakerOptions.quality = "240p";
    inputs[2]->gifMakerOptions.start = 500ms;
    inputs[2]->gifMakerOptions.end = 2500ms;
  });
}

TEST_F(FourToolsGallery, OutputsPageWithOneFinishedTaskOfEach) {
  // Builds a finished history entry from an input without running a task. For index 0 and "mp4"
  // the output path ends in holiday_trip_(1).mp4; it is only a name here, and no file is written
  // to it.
  const auto finished = [&](TaskFrom from, int index, const QString& extension, int minutesAgo) {
    OutputFile file(from, inputs[index]->mediaInformation, inputs[index]->path, OutputStatus::success);
    file.outputPath =
        QFileInfo(inputs[index]->path).path() + "/" + QFileInfo(inputs[index]->path).baseName() + "_(1)." + extension;
    // The result starts out with the input's own media facts, so a caller changes just what its
    // tool would have altered.
    file.outputInfo = inputs[index]->mediaInformation;
    file.thumbnailPath = inputs[index]->thumbnailPath;
    file.timeTook = 2500ms;
    file.lastRun = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
    return file;
  };
  OutputFile speed = finished(TaskFrom::videoChangeSpeed, 0, "mp4", 1);
  // The optional has to be given a value before `->` is used on it; the same holds for the other
  // three entries.
  speed.changeSpeedOptions = ChangeSpeedOptions{};
  speed.changeSpeedOptions->speed = "2x";
  // Input 0 lasts 1 s, so at "2x" the result is given half of that.
  speed.outputInfo->fileFormatInfo.duration = "0.500000";
  OutputFile extracted = finished(TaskFrom::audioExtractor, 1, "m4a", 2);
  extracted.audioExtractorOptions = AudioExtractorOptions{};
  extracted.audioExtractorOptions->format = "alac";
  extracted.audioExtractorOptions->start = 500ms;
  extracted.audioExtractorOptions->end = 1500ms;
  // An audio file has no picture, so the thumbnail copied from the video input is taken away
  // again.
  extracted.thumbnailPath = std::nullopt;
  OutputFile turned = finished(TaskFrom::videoFlipRotate, 2, "mov", 3);
  turned.videoFlipRotateOptions = VideoFlipRotateOptions{};
  turned.videoFlipRotateOptions->rotation = 90;
  turned.videoFlipRotateOptions->flipHorizontal = true;
  turned.videoFlipRotateOptions->flipVertical = false;
  OutputFile gif = finished(TaskFrom::gifMaker, 0, "gif", 4);
  gif.gifMakerOptions = GifMakerOptions{};
  gif.gifMakerOptions->framerate = "10";
  gif.gifMakerOptions->quality = "360p";
  // Added from the oldest to the newest, 4 minutes ago to 1 minute ago, so the order of insertion
  // agrees with `lastRun`. Each write is awaited, so the rows are stored before a page reads them.
  for (const OutputFile* file : {&gif, &turned, &extracted, &speed}) awaitTask(Cache::database().addFile(*file));

  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    // Each colour set gets a provider of its own. It is declared ahead of `holder`, so it is
    // destroyed after it at the end of the round.
    TaskProvider shown(feedback);
    auto* scope = new PageBackdrop;
    TaskProviderBase::provide(scope, &shown);
    auto* page = new OutputListPage(&shown, Cache::database(), &Cache::refreshNotifier(), 0ms, scope);
    auto* layout = new QVBoxLayout(scope);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    ThemeProvider holder(*set, scope);
    holder.resize(610, 620);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    // The page loads its rows from the database asynchronously, so a picture taken as soon as the
    // window is exposed could still lack them.
    ASSERT_TRUE(waitUntil([&] { return !page->controller()->isLoading(); }));
    // Event processing goes on for another 300 ms after loading ends, which gives the rows time to
    // be laid out and painted before the grab.
    QTest::qWait(300);
    const QString path = QDir(fourToolsGalleryDir()).filePath(QString("four_tools_outputs_%1.png").arg(fourToolsSetName(*set)));
    ASSERT_TRUE(holder.grab().save(path)) << path.toStdString();
  }
}

}  // namespace
