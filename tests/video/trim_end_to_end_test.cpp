/*
 * Drives a trim from the converter page to the written file, with a fake player in the editor and
 * a real clip as the task's input. The range typed in the editor lands in the input's
 * converterOptions, the page's action button queues the task, and the history row then leads to
 * the output whose length is measured.
 */
#include <memory>

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "models/app_database.h"
#include "providers/task_provider.h"
#include "screens/trim/video_trim_editor.h"
#include "screens/video/video_converter.h"
#include "support/fake_players.h"
#include "support/media_fixtures.h"
#include "utils/cache/cache.h"
#include "video/page_host.h"
#include "video/video_test_support.h"
#include "widgets/my_page.h"
#include "widgets/page_action_button.h"
#include "widgets/player/player_factory.h"
#include "widgets/trim/video_trim_provider.h"

namespace {

using namespace std::chrono_literals;
using video_test::awaitTask;
using video_test::outputFacts;
using video_test::VideoTest;
using video_test::waitUntil;

// Returns null while no editor is open, so the test can poll it both for the editor's appearance
// and for its closing.
VideoTrimEditor* openEditor() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* editor = top->findChild<VideoTrimEditor*>()) return editor;
  }
  return nullptr;
}

// The Trim chip of a tool opens the registered editor; Done stores the range, and the queued
// task writes exactly that stretch of the input.
TEST_F(VideoTest, ARangeChosenInTheTrimEditorGivesAnOutputOfThatLength) {
  useRealTools();
  PlayerFactory::setVideoMaker([] {
    auto player = std::make_unique<test_support::FakeVideoPlayer>();
    // Matches the 4.0 s clip made below, and the editor's initial end is expected to equal it.
    player->openDuration = 4s;
    return std::unique_ptr<VideoPlayer>(std::move(player));
  });
  auto provider = makeProvider();
  provider->openScreen("videoConverter");
  const QString clip = fixtures::videoWithTone(folder("in"), "walk.mp4", 4.0, QSize(160, 120));
  ASSERT_FALSE(clip.isEmpty());
  const auto input = video_test::probedInput(clip);
  provider->inputVideos["videoConverter"] = {input};
  {
    PageHost<VideoConverter> host(*provider);
    host.page->openTrim(input);
    // The range is read right after this, so waiting for the editor alone would not do: its
    // provider must have finished loading too.
    ASSERT_TRUE(waitUntil([] { return openEditor() && !openEditor()->provider()->isLoading(); }));
    VideoTrimEditor* editor = openEditor();
    EXPECT_EQ(editor->provider()->start(), 0s);
    EXPECT_EQ(editor->provider()->end(), 4s);
    editor->provider()->commitStart("00:01");
    editor->provider()->commitEnd("00:03");
    QWidget* done = editor->findChild<QWidget*>("trimDone");
    ASSERT_NE(done, nullptr);
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_EQ(input->converterOptions.start, std::chrono::microseconds(1s));
    EXPECT_EQ(input->converterOptions.end, std::chrono::microseconds(3s));
    EXPECT_TRUE(waitUntil([] { return openEditor() == nullptr; }));

    QTest::mouseClick(host.page->page()->actionButton(), Qt::LeftButton);
    // The list starts out empty, so the task has to be seen in it first; otherwise the next wait
    // could succeed before anything had run.
    ASSERT_TRUE(waitUntil([&] { return !provider->outputs.isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return provider->outputs.isEmpty(); }, 180000));
  }
  // The maker is set through a static call and outlives this test's objects, so it is cleared
  // here.
  PlayerFactory::setVideoMaker({});
  const QList<OutputFile> rows = awaitTask(Cache::database().getHistory(0, TaskFrom::all));
  ASSERT_EQ(rows.size(), 1);
  ASSERT_TRUE(rows[0].outputPath.has_value());
  EXPECT_EQ(rows[0].status, OutputStatus::success);
  // From 1 s to 3 s leaves 2 s, with 0.1 s of tolerance.
  EXPECT_NEAR(outputFacts(*rows[0].outputPath).duration, 2.0, 0.1);
}

}  // namespace
