#include <chrono>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "providers/task_provider.h"
#include "providers/tools/video/video_merger_tasks.h"
#include "providers/tools/video/video_resizer_tasks.h"
#include "screens/video/video_merger.h"
#include "screens/video/video_resizer.h"
#include "screens/video/video_resizer_in_options.h"
#include "support/wait.h"
#include "utils/task_helper/audio_stream.h"
#include "utils/task_helper/video_stream.h"
#include "video/page_host.h"
#include "video/video_test_support.h"
#include "widgets/input_file_list.h"
#include "widgets/input_file_tile.h"
#include "widgets/my_page.h"
#include "widgets/output_widgets/merger_subtitle.h"
#include "widgets/output_widgets/resizer_subtitle.h"
#include "widgets/page_action_button.h"
#include "widgets/popup_menus/audio_tracks_pop_up.h"

namespace {

using namespace std::chrono_literals;
using video_test::fakeInput;
using video_test::VideoTest;
using video_test::waitUntil;

// Gives each test its own provider, created once the fake ffmpeg is set up. Pages are hosted as
// locals in the test body, so they are gone before TearDown destroys the provider they refer to.
class ToolPages : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    useFakeFfmpeg();
    provider = makeProvider();
  }
  void TearDown() override {
    // The provider goes first, while what the base fixture set up is still there for its
    // destructor.
    provider.reset();
    VideoTest::TearDown();
  }
  // Replaces the screen's whole input list with `count` new inputs backed by empty files
  // clip0.mp4, clip1.mp4 and so on. A second call does not append: one input followed by a call
  // for two leaves two. It does not notify, so an already open page has to be told by the caller.
  InputVideoList addInputs(const QString& screenId, int count) {
    provider->openScreen(screenId);
    InputVideoList list;
    for (int i = 0; i < count; ++i) {
      const QString path = folder("in") + QString("/clip%1.mp4").arg(i);
      QFile file(path);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      list << fakeInput(path, true, "2500000", "10.000000");
    }
    provider->inputVideos[screenId] = list;
    return list;
  }
  // File names in the order the queued record joins them, read from its stored entries and not
  // from the input list. It needs an output to exist, so callers wait for one first.
  QStringList mergedNames() const {
    QStringList names;
    const auto record = provider->outputs.values().first();
    for (const VideoMergerOptions& entry : *record->videoMergerOptions) names << QFileInfo(*entry.inputPath).fileName();
    return names;
  }
  std::unique_ptr<TaskProvider> provider;
};

TEST_F(ToolPages, MergerStartIsDisabledBelowTwoInputs) {
  PageHost<VideoMerger> host(*provider);
  EXPECT_TRUE(host.page->page()->actionButton()->isDisabledLook());
  addInputs("videoMerger", 1);
  // The page was built on an empty list, so it has to hear of the change before its button is
  // read.
  provider->notify({"videoMerger"});
  test_support::settle();
  EXPECT_TRUE(host.page->page()->actionButton()->isDisabledLook());
  // A press on the greyed button says why rather than "merging" one file.
  host.page->runAction();
  ASSERT_TRUE(waitUntil([&] { return !feedback->toasts().isEmpty(); }));
  EXPECT_EQ(feedback->toasts(), QStringList({"Add at least two files to merge."}));
  EXPECT_TRUE(provider->outputs.isEmpty());
  addInputs("videoMerger", 2);
  provider->notify({"videoMerger"});
  test_support::settle();
  EXPECT_FALSE(host.page->page()->actionButton()->isDisabledLook());
  EXPECT_EQ(host.page->page()->actionButton()->label(), "Start");
}

TEST_F(ToolPages, MergerStartMergesEveryInputInListOrderEvenWithASelection) {
  const InputVideoList inputs = addInputs("videoMerger", 3);
  PageHost<VideoMerger> host(*provider);
  // Selecting just the last input must neither narrow the merge to it nor change the button's
  // label.
  provider->tool<VideoMergerTasks>()->selected = {inputs[2]};
  provider->notify({"videoMerger"});
  test_support::settle();
  EXPECT_EQ(host.page->page()->actionButton()->label(), "Start");
  host.page->runAction();
  ASSERT_TRUE(waitUntil([&] { return provider->outputs.size() == 1; }));
  EXPECT_EQ(mergedNames(), QStringList({"clip0.mp4", "clip1.mp4", "clip2.mp4"}));
  // Starting the merge leaves the selection as it was.
  EXPECT_EQ(provider->tool<VideoMergerTasks>()->selected.size(), 1);
}

TEST_F(ToolPages, MergerReorderTableAndTheNextMergeFollowsIt) {
  // newIndex is a gap counted while the dragged row is still in place, so a move down lands one
  // place earlier: 0 to 3 puts clip0 last and gives "120". Moving row 1 to 1 or 2, or row 2 to 3,
  // names a gap beside the row itself and changes nothing.
  const struct {
    int oldIndex, newIndex;
    const char* order;
  } cases[] = {
      {0, 3, "120"}, {2, 0, "201"}, {0, 2, "102"}, {1, 0, "102"}, {1, 1, "012"}, {1, 2, "012"}, {2, 3, "012"},
  };
  for (const auto& c : cases) {
    const InputVideoList inputs = addInputs("videoMerger", 3);
    PageHost<VideoMerger> host(*provider);
    host.page->reorder(c.oldIndex, c.newIndex);
    QString order;
    // Each digit is an input's position before the move, so "201" reads as last, first, second.
    for (const auto& input : provider->inputVideos["videoMerger"]) order += QString::number(inputs.indexOf(input));
    EXPECT_EQ(order, c.order) << c.oldIndex << " -> " << c.newIndex;
  }
  // A dragged row reports the index counted before the move: one more than its place below.
  EXPECT_EQ(InputFileList::reorderNewIndex(0, 2), 3);
  EXPECT_EQ(InputFileList::reorderNewIndex(2, 0), 0);

  // The first move again, now followed through to the queued record: the merge must take the list
  // as it stands after the drag.
  const InputVideoList inputs = addInputs("videoMerger", 3);
  PageHost<VideoMerger> host(*provider);
  host.page->reorder(0, 3);
  host.page->runAction();
  ASSERT_TRUE(waitUntil([&] { return provider->outputs.size() == 1; }));
  EXPECT_EQ(mergedNames(), QStringList({"clip1.mp4", "clip2.mp4", "clip0.mp4"}));
}

TEST_F(ToolPages, MergerListIsReorderableWithoutStartAndShowsBoxesOnlyWhileSomethingIsSelected) {
  const InputVideoList inputs = addInputs("videoMerger", 2);
  PageHost<VideoMerger> host(*provider);
  // tileAt needs rows that exist, so wait until both have been built.
  ASSERT_TRUE(waitUntil([&] { return host.page->list()->builtRowCount() == 2; }));
  EXPECT_TRUE(host.page->list()->isReorderable());
  EXPECT_FALSE(host.page->list()->params().selectable);
  EXPECT_FALSE(host.page->list()->params().showStart);
  EXPECT_EQ(host.page->list()->tileAt(0)->startButton(), nullptr);
  // With nothing selected yet, this selects both inputs, and the boxes appear as a result.
  host.page->toggleSelectAll();
  test_support::settle();
  EXPECT_TRUE(host.page->list()->params().selectable);
  EXPECT_EQ(provider->tool<VideoMergerTasks>()->selected.size(), 2);
}

TEST_F(ToolPages, MergerOffersTheAudioTrackOnlyForInputsWithSeveral) {
  const InputVideoList inputs = addInputs("videoMerger", 2);
  // Copied before either language is set, so the two streams differ in nothing but their tag.
  AudioStream second = inputs[1]->mediaInformation.audioStreams[0];
  inputs[1]->mediaInformation.audioStreams[0].tags = Json{{"language", "eng"}};
  second.tags = Json{{"language", "ger"}};
  inputs[1]->mediaInformation.audioStreams[1] = second;
  const QList<QVariantMap> tracks = VideoMerger::audioTracksOf(inputs[1]->mediaInformation);
  ASSERT_EQ(tracks.size(), 2);
  // The index is the track's place among the input's audio streams, the number that audioTrackNo
  // stores further down.
  EXPECT_EQ(tracks[1].value("index").toInt(), 1);
  EXPECT_EQ(tracks[1].value("name").toString(), "ger");
  EXPECT_EQ(VideoMerger::audioTracksOf(MediaInformation()).size(), 0);

  PageHost<VideoMerger> host(*provider);
  ASSERT_TRUE(waitUntil([&] { return host.page->list()->builtRowCount() == 2; }));
  // Only the input with a choice offers "Individual options".
  EXPECT_EQ(host.page->list()->tileAt(0)->findChild<QWidget*>("individualOptionsLabel"), nullptr);
  EXPECT_NE(host.page->list()->tileAt(1)->findChild<QWidget*>("individualOptionsLabel"), nullptr);
  // Both tiles are opened, so a missing menu on the first means there is no choice to offer and
  // not that the tile is still collapsed.
  host.page->list()->tileAt(0)->setExpanded(true);
  host.page->list()->tileAt(1)->setExpanded(true);
  test_support::settle();
  EXPECT_EQ(host.page->list()->tileAt(0)->findChild<AudioTracksPopUp*>(), nullptr);
  auto* menu = host.page->list()->tileAt(1)->findChild<AudioTracksPopUp*>();
  ASSERT_NE(menu, nullptr);
  // No track has been chosen, so the face shows the first one, with its language tag in capitals.
  EXPECT_EQ(menu->faceText(), "ENG");
  menu->select(1);
  EXPECT_EQ(inputs[1]->videoMergerOptions.audioTrackNo, 1);
}

TEST_F(ToolPages, ResizerPageAndPanelCoupleTheirFields) {
  const InputVideoList inputs = addInputs("videoResizer", 1);
  PageHost<VideoResizer> host(*provider);
  // A reference to the tool-wide options, so what the page writes can be read here without
  // fetching them again.
  VideoReSizerOptions& tool = provider->tool<VideoResizerTasks>()->defaults;
  host.page->chooseRatio("16:9");
  // The ratio fills in the other side: 1280 * 9 / 16 = 720.
  host.page->enterWidth(1280);
  EXPECT_EQ(QSize(*tool.width, *tool.height), QSize(1280, 720));
  // Auto ends the coupling, so width and height can be typed independently; the tool then stands
  // at 1920 x 1080 when the panel is made.
  host.page->chooseRatio("Auto");
  host.page->enterWidth(1920);
  host.page->enterHeight(1080);

  VideoResizerInOptions panel(inputs[0], {}, nullptr, provider.get());
  // The square takes the shorter side, 1080, and is stored with this input and not in the tool's
  // defaults.
  panel.chooseRatio("1:1");
  EXPECT_EQ(inputs[0]->videoReSizerOptions.width, 1080);
  EXPECT_EQ(inputs[0]->videoReSizerOptions.height, 1080);
  EXPECT_TRUE(VideoResizer::hasResizerOptions(*inputs[0]));
  inputs[0]->videoReSizerOptions.start = 1s;
  inputs[0]->videoReSizerOptions.end = 2s;
  // Clearing drops the size but keeps the trim, and a trim by itself does not count as a resizer
  // option.
  inputs[0]->videoReSizerOptions.clearOptions();
  EXPECT_FALSE(VideoResizer::hasResizerOptions(*inputs[0]));
  EXPECT_EQ(inputs[0]->videoReSizerOptions.start, std::chrono::microseconds(1s));
}

TEST(ToolSummaries, PendingAndDoneTexts) {
  auto ten = fakeInput("/a.mp4", true, "1", "10.000000");
  auto twenty = fakeInput("/b.mp4", true, "1", "20.000000");
  OutputFile merge(TaskFrom::videoMerger, ten->mediaInformation, ten->path, OutputStatus::inQueue);
  VideoMergerOptions first;
  first.format = "mp4";
  first.inputInfo = ten->mediaInformation;
  VideoMergerOptions second = first;
  second.inputInfo = twenty->mediaInformation;
  merge.videoMergerOptions = std::vector<VideoMergerOptions>{first, second};
  merge.videoMergerOutputSize = QSizeF(1920, 1080);
  // The length adds up the entries' own durations, 10 + 20 = 30 seconds, although the record
  // itself was built from the first input alone.
  EXPECT_EQ(MergerSubtitle::summaryTexts(merge, true), QStringList({"2 Video(s)", "00:30", "1920 x 1080", "MP4"}));

  auto clip = fakeInput("/c.mp4");
  clip->mediaInformation.videoStreams[0].width = 1280;
  clip->mediaInformation.videoStreams[0].height = 720;
  OutputFile resize(TaskFrom::videoResizer, clip->mediaInformation, clip->path, OutputStatus::inQueue);
  resize.videoReSizerOptions = VideoReSizerOptions{};
  resize.videoReSizerOptions->width = 1920;
  resize.videoReSizerOptions->height = 1080;
  EXPECT_EQ(ResizerSubtitle::summaryTexts(resize, true), QStringList({"1280 x 720 → 1920 x 1080"}));
  // Once the output's details are there, the finished text adds its size: 1,000,000 bytes / 1024 =
  // 976.56 KB.
  resize.outputInfo = ten->mediaInformation;
  EXPECT_EQ(ResizerSubtitle::summaryTexts(resize, false), QStringList({"1280 x 720 → 1920 x 1080", "976.56 KB"}));
}

}  // namespace
