// Renders the playground editor in both colour sets to PNG files for looking at: the preview and
// its tool bar in their forms, the page on real players and on fake ones with its export dialog,
// the timeline section, and the playgrounds page with the export summaries. Runs only when
// TERVIK_GALLERY_DIR names the folder to write to. Under X (xvfb-run) the picture shows through
// libmpv's render API; elsewhere it stays black, and the page on real players is left out.

#include <chrono>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "engine/engine_test_host.h"
#include "models/app_database.h"
#include "models/output_file.h"
#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/all_clip_widgets.h"
#include "screens/video_editor/buttons_bar.h"
#include "screens/video_editor/clip_widget.h"
#include "screens/video_editor/confirm_dialog.h"
#include "screens/video_editor/crop_area.h"
#include "screens/video_editor/editor_video_player.h"
#include "screens/video_editor/import_card.h"
#include "screens/video_editor/playground_parts.h"
#include "screens/video_editor/playground_timeline.h"
#include "screens/video_editor/playgrounds_list_controller.h"
#include "screens/video_editor/video_editor.h"
#include "screens/video_editor/video_editor_home_page.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/wait.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "video_editor/editor_on_x_fixture.h"
#include "video_editor/editor_page_fixture.h"
#include "video_editor/editor_test_support.h"
#include "video_editor/playground_timeline_fixture.h"
#include "video_editor/playgrounds_fixture.h"
#include "widgets/my_color_picker.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/output_widgets/video_editor_subtitle.h"
#include "widgets/player/mpv_video_player.h"
#include "widgets/player/video_clip_player.h"
#include "widgets/playground_editor_opener.h"
#include "widgets/sliver_scroll_view.h"

namespace {

using namespace std::chrono_literals;
using editor_test::bars;
using editor_test::kPageClipA;
using editor_test::previewDrawn;
using test_support::awaitTask;
using test_support::spin;
using test_support::waitUntil;

// An unset variable reads as an empty string, the same as one set to nothing, and the tests here
// take that as the sign to skip.
QString galleryDir() { return qEnvironmentVariable("TERVIK_GALLERY_DIR"); }
// Qt calls its X11 platform xcb. The answer decides whether the players below get a video output.
bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The path is taken by value because a coroutine keeps its own copy of such a parameter; a
// reference could outlive the caller's string. The probe itself runs inside the coroutine without
// waiting on anything, and the task only gives it the type the service expects.
QCoro::Task<std::optional<MediaInformation>> probeNow(QString path) { co_return editor_test::probe(path); }

// Runs its test once for each colour set: the parameter is true for dark and false for light. It
// builds its editor on real players, with the cache's database and the test's feedback behind it.
class PreviewGallery : public editor_test::EditorTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // The skip returns from SetUp at once, so the base set-up and the folder are left out and the
    // test body does not run.
    if (galleryDir().isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
    EditorTest::SetUp();
    QDir().mkpath(galleryDir());
  }
  const Fh& set() const { return GetParam() ? Fh::darkSet() : Fh::lightSet(); }
  QString name(const QString& what) const {
    // The colour set is part of the file name, so the two runs do not overwrite each other:
    // "paused" becomes playground_paused_dark.png or playground_paused_light.png.
    return QDir(galleryDir()).filePath(QStringLiteral("playground_%1_%2.png").arg(what, GetParam() ? "dark" : "light"));
  }

  std::unique_ptr<VideoEditorProvider> makeEditor() {
    VideoEditorServices s;
    // A factory rather than a player, so the editor can ask for as many players as it needs. Each
    // has its audio output turned off and so plays without a sound.
    s.makePlayer = [] {
      MpvVideoPlayer::Options options;
      options.videoOutput = onX();
      options.audioOutput = false;
      return std::make_unique<VideoClipPlayer>(std::make_unique<MpvVideoPlayer>(options));
    };
    s.probe = [](QString path) { return probeNow(std::move(path)); };
    // The return type is spelled out because a lambda would otherwise deduce a plain AppDatabase
    // and try to return a copy.
    s.database = []() -> AppDatabase& { return Cache::database(); };
    s.feedback = feedback;
    s.loadSettle = 0ms;
    return std::make_unique<VideoEditorProvider>(std::nullopt, std::move(s));
  }
};

// Leads one editor through its states and saves a picture of each. Every step starts from what the
// one before left behind (the imported clips, the position, the crop), so the steps cannot change
// places.
TEST_P(PreviewGallery, PreviewAndToolBar) {
  // A wide clip with two audio streams (one tagged) and a tall one.
  const QString dir = folder("media");
  const QString wide = dir + "/wide.mp4";
  // The three -map options keep the picture and both tones; left to itself, ffmpeg would pick just
  // one audio stream. The language goes to the first audio stream only, so the track menu has one
  // tagged and one untagged entry to show.
  ASSERT_TRUE(fixtures::runTool("ffmpeg", {"-v",
                                           "error",
                                           "-y",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "testsrc2=size=1280x720:rate=30:duration=8",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "sine=frequency=300:duration=8",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "sine=frequency=500:duration=8",
                                           "-map",
                                           "0",
                                           "-map",
                                           "1",
                                           "-map",
                                           "2",
                                           "-metadata:s:a:0",
                                           "language=eng",
                                           "-c:v",
                                           "libx264",
                                           "-preset",
                                           "ultrafast",
                                           "-pix_fmt",
                                           "yuv420p",
                                           "-c:a",
                                           "aac",
                                           wide}));
  // 360 by 640 is exactly 9:16, the ratio chosen below, while the wide clip is 16:9. The pictures
  // thus show one clip that matches the frame and one that does not.
  const QString tall = fixtures::videoWithTone(dir, "tall.mp4", 5.0, QSize(360, 640));

  auto editor = makeEditor();
  // One operand has to be a double: 9 / 16 in whole numbers would be 0.
  editor->aspectRatio = 9.0 / 16;
  editor->aspectRatioName = "9:16";
  auto* page = new QWidget;
  // The editor page's ground.
  page->setAutoFillBackground(true);
  // palette() gives a constant reference, so the colour is changed on a copy that is then set
  // back.
  QPalette ground = page->palette();
  ground.setColor(QPalette::Window, set().window);
  page->setPalette(ground);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* preview = new PlaygroundUi::EditorVideoPlayer(*editor, page);
  auto* bar = new PlaygroundUi::ButtonsBar(*editor, page);
  // The stretch of 1 gives the preview all the height that the tool bar does not take.
  column->addWidget(preview, 1);
  column->addWidget(bar);
  // Declared after the editor and therefore destroyed before it, so the preview and the bar go
  // while the editor they refer to still exists.
  ThemeProvider host(set(), page);
  host.resize(1000, 440);
  host.show();
  QTest::qWait(100);
  ASSERT_TRUE(host.grab().save(name("import_card")));

  // Left unawaited on purpose: the text checked next and the "importing" picture exist only while
  // the import is still under way.
  runUnawaited(preview->importCard()->importFiles({wide, tall}));
  EXPECT_EQ(preview->importCard()->text(), "Importing media...");
  QTest::qWait(30);
  ASSERT_TRUE(host.grab().save(name("importing")));
  // Two real files have to be probed and loaded, so the wait may last up to 30 seconds.
  ASSERT_TRUE(waitUntil([&] { return editor->clipsManager.size() == 2; }, 30000));
  // Two seconds in lies inside the wide clip, which is 8 s long and comes first. The pause after
  // it gives the new frame time to be drawn.
  awaitTask(editor->seek(2s));
  QTest::qWait(500);
  ASSERT_TRUE(host.grab().save(name("paused")));

  editor->addCropToAsset();
  QTest::qWait(300);
  ASSERT_TRUE(host.grab().save(name("paused_crop")));
  // The button is there because the current clip has two audio streams to choose from.
  ASSERT_TRUE(bar->audioTrackButton() != nullptr);

  editor->play();
  QTest::qWait(700);
  ASSERT_TRUE(host.grab().save(name("playing_cropped")));
  editor->stop();
  // Without the crop, the second playing picture shows the whole frame, to compare with the
  // cropped one.
  editor->removeCropToAsset();
  editor->play();
  QTest::qWait(700);
  ASSERT_TRUE(host.grab().save(name("playing")));
  editor->stop();
  awaitTask(editor->toNextClip());
  QTest::qWait(500);
  ASSERT_TRUE(host.grab().save(name("paused_tall")));
  // Goes back to the wide clip: the tall one has a single tone, and the menu is wanted with two
  // tracks.
  awaitTask(editor->toPrevClip());
  QTest::qWait(300);
  ASSERT_NE(bar->audioTrackButton(), nullptr);
  bar->audioTrackButton()->showButtonMenu();
  QTest::qWait(400);
  ASSERT_TRUE(host.grab().save(name("audio_track_menu")));
  editor->dispose();
}

// The generator names the runs "dark" and "light" in place of 0 and 1. GoogleTest wants such names
// to be unique and free of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(Sets, PreviewGallery, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

// The fixtures of the editor's checks, under names of their own here.
using EditorOnXGallery = editor_test::EditorOnXTest;
using EditorPageGallery = editor_test::EditorPageTest;
using PlaygroundTimelineGallery = editor_test::PlaygroundTimelineTest;
using PlaygroundsPageGallery = editor_test::PlaygroundsPageTest;

// The page with real players on an X screen: three clips of different shapes, two markers, the
// second clip current and cropped.
TEST_F(EditorOnXGallery, ThreeClipsWithACropInBothColourSets) {
  const QString dir = galleryDir();
  // The fixture's own SetUp has already run by now; this leaves out only the pictures.
  if (dir.isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
  QDir().mkpath(dir);
  // Made once before the loop, so both colour sets show the same files.
  const QStringList clips{bars(folder("media"), "wide.mp4", QSize(640, 360), 6.0),
                          bars(folder("media"), "square.mp4", QSize(320, 320), 4.0),
                          bars(folder("media"), "tall.mp4", QSize(270, 480), 5.0)};
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    PlaygroundUi::VideoEditor* page = show(std::nullopt, *set);
    VideoEditorProvider& state = page->editor();
    for (const QString& clip : clips) awaitTask(state.addFile(clip));
    state.chooseRatio(QStringLiteral("16:9"), 16.0 / 9.0);
    // The clips last 6, 4 and 5 s, one after the other. The marker at 3 s lies in the first, and
    // the one at 12 s lies in the third, which starts at 10 s.
    state.addMarker(3s);
    state.addMarker(12s);
    auto* row = page->findChild<PlaygroundUi::Timeline*>()->clipRow();
    // The boxes have to exist before one can be clicked, so this waits for all three.
    ASSERT_TRUE(waitUntil([&] { return row->boxes().size() == 3; }));
    // The click makes the second clip current. That must have happened before the crop is added,
    // because addCropToAsset takes no clip and works on the current one.
    QTest::mouseClick(row->boxes().at(1), Qt::LeftButton, Qt::NoModifier, row->boxes().at(1)->rect().center());
    ASSERT_TRUE(waitUntil([&] { return state.currentIndex == 1; }));
    state.addCropToAsset();
    auto* preview = page->findChild<PlaygroundUi::EditorVideoPlayer*>();
    // The result is not asserted, so a picture is saved even if the wait runs out.
    waitUntil([&] { return previewDrawn(preview); });
    QTest::qWait(300);
    window->grab().save(dir + "/playground_editor_x_" + (set->isDark() ? "dark" : "light") + ".png");
    // Deletes the page before the next one is built; page, state, row and preview must not be used
    // after this.
    window.reset();
  }
}

// The page over fake players, its export dialog, the dialog's colour overlay, and a stored
// playground while it loads.
TEST_F(EditorPageGallery, PageDialogOverlayAndLoadingInBothColourSets) {
  const QString dir = galleryDir();
  if (dir.isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
  QDir().mkpath(dir);
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    const QString name = set->isDark() ? "dark" : "light";
    // Set anew in each round, because the end of the round leaves it at 300 ms, and set before
    // show so that the new page gets it.
    settle = 0ms;
    PlaygroundUi::VideoEditor* page = show(std::nullopt, *set);
    awaitTask(page->editor().addFile(kPageClipA));
    QTest::qWait(100);
    window->grab().save(dir + "/playground_editor_" + name + ".png");
    page->openExportDialog();
    // Gives the dialog time to appear in full before the picture is taken.
    QTest::qWait(600);
    window->grab().save(dir + "/playground_export_dialog_" + name + ".png");
    // Choosing "Solid" is what brings up the colour overlay. It is closed again below, before its
    // window goes.
    page->exportDialog()->colorChooser()->choose(QStringLiteral("Solid"));
    QTest::qWait(100);
    window->grab().save(dir + "/playground_color_overlay_" + name + ".png");
    page->exportDialog()->colorChooser()->closePanel();
    window.reset();
    // Keeps the stored playground in its loading state long enough for a picture: the grab comes
    // after about 100 ms, well inside the 300. The further 400 ms let the load finish before the
    // window is deleted.
    settle = 300ms;
    VideoEditorOptions doc = editor_test::document({editor_test::clip(kPageClipA, 0, 4000, QSizeF(1920, 1080))},
                                                   {{kPageClipA, known[kPageClipA]}}, 1.0, "1:1", "#000000");
    show(doc, *set);
    QTest::qWait(100);
    window->grab().save(dir + "/playground_loading_" + name + ".png");
    QTest::qWait(400);
    window.reset();
  }
}

// The timeline section: clips with markers, halfway through a handle drag, zoomed and scrolled,
// and empty.
TEST_F(PlaygroundTimelineGallery, SectionInBothColourSets) {
  const QString dir = galleryDir();
  if (dir.isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
  QDir().mkpath(dir);
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    const QString name = set->isDark() ? "dark" : "light";
    // The clips use 10, 6 and 4 s, so the timeline is 20 s long. The second starts at 1000 ms of
    // its file, which leaves something trimmed off at its front.
    show({{0, 10000}, {1000, 7000, 20000}, {0, 4000}}, 1000, *set);
    // As on the page, where the editor's own key handler holds the keyboard.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    editor->addMarker(std::chrono::milliseconds(3000));
    // 14 s falls in the second clip, which runs from 10 to 16 s; the marker at 3 s is in the
    // first.
    editor->addMarker(std::chrono::milliseconds(14000));
    // Index and position are written directly and so have to agree: 12 s is 2 s into the second
    // clip. Nothing is redrawn by these writes alone, hence the notify with the names of the parts
    // to refresh.
    editor->currentIndex = 1;
    editor->currentPosition = std::chrono::milliseconds(12000);
    editor->notify({"veTimeline", "veAllClips"});
    spin(100);
    holder->grab().save(dir + "/playground_timeline_" + name + ".png");

    // Halfway through a start-handle drag: the frame shows the part trimmed away.
    const QPoint handle = box(1)->startHandleRect().center().toPoint();
    // The screen position is taken before the drag starts, because the box can move or change its
    // size while it is trimmed. Mapping back from the screen for the move and the release keeps
    // the pointer exactly 30 pixels to the right, wherever the box is by then.
    const QPoint global = box(1)->mapToGlobal(handle);
    QTest::mousePress(box(1), Qt::LeftButton, {}, handle);
    QTest::mouseMove(box(1), box(1)->mapFromGlobal(global + QPoint(30, 0)));
    spin(50);
    holder->grab().save(dir + "/playground_timeline_drag_" + name + ".png");
    // Ends the drag at the point it had reached. The picture had to come first, as the trimmed
    // part is framed only while the button is down.
    QTest::mouseRelease(box(1), Qt::LeftButton, {}, box(1)->mapFromGlobal(global + QPoint(30, 0)));

    // Zoomed in and scrolled in a narrower window: the scroll bar shows.
    show({{0, 10000}, {1000, 7000, 20000}, {0, 4000}}, 700, *set);
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    // At 45 pixels a second the 20 s take 900 pixels, more than the 700 of this window, so there
    // is something to scroll.
    editor->pixelsPerSecond = 45;
    editor->addMarker(std::chrono::milliseconds(11000));
    editor->notify({"veTimeline", "veAllClips"});
    // Comes after the notify: a scroll bar cuts a value down to its present maximum, and that
    // grows only once the zoom has been applied.
    scrollBar()->setValue(300);
    spin(50);
    holder->grab().save(dir + "/playground_timeline_scrolled_" + name + ".png");

    // No clips at all, for the empty form of the section.
    show({}, 1000, *set);
    spin(50);
    holder->grab().save(dir + "/playground_timeline_empty_" + name + ".png");
  }
}

// The playgrounds page empty, with 25 stored (one ticked) and scrolled, the export summaries, and
// the sheet shown while the editor is not built.
TEST_F(PlaygroundsPageGallery, PageSummariesAndSheetInBothColourSets) {
  const QString dir = galleryDir();
  if (dir.isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
  QDir().mkpath(dir);
  // The fixture has already built a page in a window of its own. It is taken down here in the
  // order TearDown uses, and the resets there then find nothing left to delete. The provider
  // stays, since the pages made below need it.
  host.reset();
  window.reset();
  const auto makePage = [&]() { return new VideoEditorHomePage(provider.get(), Cache::database(), feedback, 0ms); };
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    auto* empty = makePage();
    ThemeProvider holder(*set, empty);
    holder.resize(610, 620);
    holder.show();
    // Waits for the page's first load to end, so that the picture shows the empty card and not a
    // page still loading.
    ASSERT_TRUE(waitUntil([&] { return !empty->controller()->isLoading; }));
    QTest::qWait(100);
    holder.grab().save(dir + "/playgrounds_empty_" + QString(set->isDark() ? "dark" : "light") + ".png");
  }
  // Must follow the loop above, because the stored rows stay in the database and no later page
  // would be empty.
  storeMany(25);
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    const QString name = set->isDark() ? "dark" : "light";
    {
      auto* full = makePage();
      ThemeProvider holder(*set, full);
      holder.resize(610, 620);
      holder.show();
      // Ten of the 25 are shown, the first page of the list.
      ASSERT_TRUE(waitUntil([&] { return full->findChildren<PlaygroundRow*>().size() == 10; }));
      // Playground 24 is the second newest, so its tick is near the top and in the picture. The
      // argument is false because select-all is off.
      full->controller()->toggleRowSelection(editor_test::idOf(24), false);
      QTest::qWait(100);
      holder.grab().save(dir + "/playgrounds_" + name + ".png");
      full->scrollView()->verticalScrollBar()->setValue(300);
      QTest::qWait(100);
      holder.grab().save(dir + "/playgrounds_scrolled_" + name + ".png");
    }
    {
      OutputFile pending(TaskFrom::videosPlayground, MediaInformation(), "/out/x.mp4", OutputStatus::inQueue);
      pending.videoEditorOptions = editor_test::stored(3);
      // Copied after the document was set, so both summaries describe the same playground and
      // differ only in status, output and time taken.
      OutputFile done = pending;
      done.status = OutputStatus::success;
      done.outputInfo = editor_test::fakeInfo("/out/x.mp4", QSize(1080, 1080), 1, "11.5");
      done.timeTook = std::chrono::milliseconds(8400);
      auto* column = new QWidget;
      auto* rows = new QVBoxLayout(column);
      rows->setContentsMargins(20, 20, 20, 20);
      // The flag is true for the export still in the queue and false for the finished one, so both
      // forms of the summary stand one above the other.
      rows->addWidget(new VideoEditorSubtitle(pending, true));
      rows->addWidget(new VideoEditorSubtitle(done, false));
      ThemeProvider holder(*set, column);
      holder.resize(420, 130);
      holder.show();
      QTest::qWait(50);
      holder.grab().save(dir + "/playground_summary_" + name + ".png");
    }
    {
      // The sheet is asked for directly, without going through the page or the opener's factory.
      ThemeProvider holder(*set, PlaygroundEditorOpener::notAvailablePage());
      holder.resize(1000, 730);
      holder.show();
      QTest::qWait(50);
      holder.grab().save(dir + "/playground_not_built_" + name + ".png");
    }
  }
}

}  // namespace
