/*
 * Makes small clips with ffmpeg and carries them through the playgrounds page, the editor, the
 * export queue and back, judging the outcome by ffprobe's report and by the project as it reopens.
 * The fixture builds a window holding the home page and the task provider, and the tests find the
 * opened editor by searching that window's children. Opening, deleting, exporting and closing
 * finish in their own time, so those steps wait for a condition before later ones read state. The
 * second test counts live players and the threads listed under /proc, which ties it to Linux.
 */
#include <iostream>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QStandardPaths>
#include <QTest>
#include <QThreadPool>
#include <QUrl>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "engine/engine_test_host.h"
#include "providers/task_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/all_clip_widgets.h"
#include "screens/video_editor/buttons_bar.h"
#include "screens/video_editor/clip_widget.h"
#include "screens/video_editor/confirm_dialog.h"
#include "screens/video_editor/export_button.h"
#include "screens/video_editor/nav_bar.h"
#include "screens/video_editor/playground_timeline.h"
#include "screens/video_editor/playgrounds_list_controller.h"
#include "screens/video_editor/register_video_editor.h"
#include "screens/video_editor/video_editor.h"
#include "screens/video_editor/video_editor_home_page.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/wait.h"
#include "utils/cache/cache.h"
#include "utils/task_helper/task_helper.h"
#include "video_editor/editor_test_support.h"
#include "video_editor/stored_playgrounds.h"
#include "widgets/player/mpv_core.h"
#include "widgets/accent_line_edit.h"
#include "widgets/hover_icon_button.h"
#include "widgets/my_back_button.h"
#include "widgets/my_text_field.h"
#include "widgets/popup_menus/video_ratio_pop_up.h"
#include "widgets/video_file_dropper_wrapper.h"

namespace {

using namespace std::chrono_literals;
using editor_test::EditorTest;
using PlaygroundUi::VideoEditor;
using test_support::awaitTask;
using test_support::waitUntil;

// Feeds ffmpeg two generated inputs, a test picture and a sine tone, so the clip has one video and
// one audio stream. At 25 frames a second, 2.0 s gives 50 frames. An empty string means that
// ffmpeg failed, which callers check before using the path.
QString clipWithTone(const QString& dir, const QString& name, QSize size, double seconds) {
  const QString path = QDir(dir).filePath(name);
  // With yuv420p, libx264 refuses an odd width or height, so sizes passed in must be even. The -y
  // flag replaces a file already at the path instead of asking.
  const QStringList args{
      "-hide_banner",
      "-loglevel",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      QStringLiteral("testsrc=size=%1x%2:rate=25:duration=%3").arg(size.width()).arg(size.height()).arg(seconds),
      "-f",
      "lavfi",
      "-i",
      QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds),
      "-c:v",
      "libx264",
      "-preset",
      "ultrafast",
      "-pix_fmt",
      "yuv420p",
      "-c:a",
      "aac",
      "-shortest",
      path};
  return fixtures::runTool("/usr/bin/ffmpeg", args) ? path : QString();
}

// Output that is not valid JSON gives an empty object, so later lookups yield zeros and empty
// strings and the expectations fail without a crash.
QJsonObject ffprobe(const QString& path) {
  return QJsonDocument::fromJson(fixtures::toolOutput("/usr/bin/ffprobe", {"-v", "error", "-print_format", "json",
                                                                           "-show_format", "-show_streams", path}))
      .object();
}

// The program's own path from the playgrounds page to an exported file and back: real probes,
// real players, the real queue and ffmpeg.
class EditorRealUseTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // Clears a factory that an earlier test in this process may have set, before the program's own
    // registration runs.
    PlaygroundEditorOpener::setFactory({});
    registerVideoEditor();
    const QString support = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Awaited so that the helper has its tool paths and temporary directory before a task can be
    // queued.
    awaitTask(TaskHelper::instance().initialize(support, "/usr/bin/ffmpeg", "/usr/bin/convert", QDir::tempPath()));
    window = std::make_unique<QWidget>();
    // Both tests start from this size, and the first expects it back each time the editor goes
    // away.
    window->resize(810, 620);
    host = std::make_unique<EngineTestHost>(window.get());
    provider = std::make_unique<TaskProvider>(feedback);
    // The window gets a raw pointer; the fixture keeps ownership, so the provider has to outlive
    // the window.
    TaskProviderBase::provide(window.get(), provider.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    home = new VideoEditorHomePage(provider.get(), Cache::database(), feedback, 0ms, window.get());
    layout->addWidget(home);
    window->show();
  }
  // The order matters: the host was built on the window, and the window's children hold the raw
  // provider pointer. Only once both are gone is the provider disposed and freed.
  void TearDown() override {
    host.reset();
    window.reset();
    provider->dispose();
    provider.reset();
    EditorTest::TearDown();
  }

  // An editor counts as open when its content exists, is visible and is enabled; visibility
  // depends on the window having been shown in SetUp. On a timeout the expectation fails, but the
  // last lookup is still returned and may be null, hence the callers' null checks.
  VideoEditor* openedEditor() {
    VideoEditor* editor = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      editor = window->findChild<VideoEditor*>();
      return editor && editor->content() && editor->content()->isVisible() && editor->content()->isEnabled();
    }));
    return editor;
  }

  std::unique_ptr<QWidget> window;
  std::unique_ptr<EngineTestHost> host;
  std::unique_ptr<TaskProvider> provider;
  // Owned by the window as its child widget, so it must not be used after the window is reset.
  VideoEditorHomePage* home = nullptr;
};

TEST_F(EditorRealUseTest, TwoClipsOfDifferentSizesAreExportedAndTheProjectReopensAsItWas) {
  const QString wide = clipWithTone(folder("media"), "wide.mp4", QSize(640, 360), 2.0);
  const QString square = clipWithTone(folder("media"), "square.mp4", QSize(320, 320), 1.0);
  ASSERT_FALSE(wide.isEmpty());
  ASSERT_FALSE(square.isEmpty());

  home->createPlayground();
  VideoEditor* page = openedEditor();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(window->size(), QSize(1000, 730));

  // The events keep only a pointer to this object, so it has to live until both have been sent.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(wide), QUrl::fromLocalFile(square)});
  QDragEnterEvent enter(QPoint(500, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page->content(), &enter);
  QDropEvent drop(QPointF(500, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page->content(), &drop);
  // The second clip can be listed while the adding is still finishing, so both conditions are
  // needed.
  ASSERT_TRUE(waitUntil([&] { return page->editor().clipsManager.size() == 2 && !page->isAddingFiles(); }));
  EXPECT_EQ(page->editor().clipsManager.at(0).videoFilePath, wide);
  EXPECT_EQ(page->editor().totalDuration, 3s);

  // Chosen before the crop is switched on, because the crop size expected below follows from this
  // ratio.
  page->navBar()->ratioMenu()->select(QStringLiteral("16:9"));

  // Cut the wide clip at 1 s (Ctrl+B) and delete its second half (Delete); then press the square
  // clip's box and switch its crop on from the tool bar.
  VideoEditorProvider& state = page->editor();
  // The cut is made at the playhead, so the seek has to end first.
  awaitTask(state.seek(1s));
  QTest::keyClick(page->shortcutHolder(), Qt::Key_B, Qt::ControlModifier);
  ASSERT_EQ(state.clipsManager.size(), 3);
  // The cut leaves three clips of 1 s each and makes the new part, the wide clip's second half,
  // current; Delete acts on that one. Deletion is asynchronous, hence the wait for 3 s to become 2
  // s.
  QTest::keyClick(page->shortcutHolder(), Qt::Key_Delete);
  ASSERT_TRUE(waitUntil([&] { return state.clipsManager.size() == 2 && state.totalDuration == 2s; }));
  auto* row = page->findChild<PlaygroundUi::Timeline*>()->clipRow();
  // The boxes follow the state with a delay; until the row has been rebuilt, box 1 could still be
  // the deleted half.
  ASSERT_TRUE(waitUntil([&] { return row->boxes().size() == 2; }));
  PlaygroundUi::ClipWidget* squareBox = row->boxes().at(1);
  QTest::mouseClick(squareBox, Qt::LeftButton, Qt::NoModifier, squareBox->rect().center());
  // The crop button works on the current clip, so pressing it earlier would crop the wide one.
  ASSERT_TRUE(waitUntil([&] { return state.currentIndex == 1; }));
  HoverIconButton* crop = page->findChild<PlaygroundUi::ButtonsBar*>()->button(QStringLiteral("Enable/Disable Crop"));
  ASSERT_NE(crop, nullptr);
  QTest::mouseClick(crop, Qt::LeftButton);
  ASSERT_TRUE(state.clipsManager.at(1).cropSize.has_value());
  // The full width is kept and the height follows from 16:9: 320 / (16 / 9) = 180.
  EXPECT_EQ(*state.clipsManager.at(1).cropSize, QSizeF(320, 180));

  // Copied now because exporting destroys the page together with its state.
  const QString id = page->editor().id;
  page->openExportDialog();
  ASSERT_NE(page->exportDialog(), nullptr);
  MyTextField* name = page->exportDialog()->fileNameField();
  name->editor()->setText("two sizes");
  QTest::keyClick(name->editor(), Qt::Key_Return);
  QTest::mouseClick(page->exportDialog()->exportButton(), Qt::LeftButton);

  // From here on page, state, row and squareBox refer to destroyed objects.
  ASSERT_TRUE(waitUntil([&] { return window->findChild<VideoEditor*>() == nullptr; })) << "the page goes";
  EXPECT_TRUE(waitUntil([&] { return window->size() == QSize(810, 620); }));
  // The queue must first be seen filled: it is also empty before the export is queued, so waiting
  // only for empty could pass too early. The second wait has its own long limit to cover real
  // encoding.
  ASSERT_TRUE(waitUntil([&] { return !provider->outputs.isEmpty(); }));
  ASSERT_TRUE(waitUntil([&] { return provider->outputs.isEmpty(); }, 180000));
  EXPECT_TRUE(feedback->toasts().isEmpty()) << feedback->toasts().join("; ").toStdString();

  // The export lands beside the first input. The pattern allows for something after the chosen
  // name, yet exactly one file may match.
  const QStringList made = QDir(folder("media")).entryList({"two sizes*.mp4"});
  ASSERT_EQ(made.size(), 1) << made.join(", ").toStdString();
  const QJsonObject facts = ffprobe(QDir(folder("media")).filePath(made.first()));
  const QJsonArray streams = facts["streams"].toArray();
  int video = 0, audio = 0;
  for (const auto& s : streams) {
    const QJsonObject stream = s.toObject();
    if (stream["codec_type"] == "video") {
      ++video;
      // This is the wide clip's size; the cropped square part, 320 by 180, has the same shape at
      // half the scale.
      EXPECT_EQ(stream["width"].toInt(), 640);
      EXPECT_EQ(stream["height"].toInt(), 360);
      EXPECT_EQ(stream["codec_name"].toString(), "h264");
    } else if (stream["codec_type"] == "audio") {
      ++audio;
    }
  }
  EXPECT_EQ(video, 1);
  EXPECT_EQ(audio, 1);
  // ffprobe writes the duration as a JSON string, hence the conversion. The tolerance allows for
  // streams that end on whole frames; one AAC frame at 44100 Hz lasts about 23 ms.
  EXPECT_NEAR(facts["format"].toObject()["duration"].toString().toDouble(), 2.0, 0.2);
  std::cout << "[real use] " << made.first().toStdString() << ": "
            << facts["format"].toObject()["duration"].toString().toStdString() << " s" << std::endl;

  // Reopened from the playgrounds page, as it was saved.
  ASSERT_TRUE(waitUntil([&] { return !home->controller()->loadedPlaygrounds.isEmpty(); }));
  const VideoEditorOptions stored = home->controller()->loadedPlaygrounds.first();
  EXPECT_EQ(stored.id, id);
  // The stored document, for a run of the program over the same files (TERVIK_PLAYGROUND_OUT).
  if (const QString out = qEnvironmentVariable("TERVIK_PLAYGROUND_OUT"); !out.isEmpty()) {
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(stored.toJson().dump()));
  }
  home->openPlayground(stored);
  // The first page is gone, so what this one shows has to come from the stored document.
  VideoEditor* again = openedEditor();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->editor().clipsManager.size(), 2);
  EXPECT_EQ(again->editor().fileName, "two sizes");
  EXPECT_EQ(again->editor().aspectRatioName, "16:9");
  EXPECT_EQ(again->editor().clipsManager.at(1).videoFilePath, square);
  EXPECT_EQ(again->editor().totalDuration, 2s);
  ASSERT_TRUE(again->editor().clipsManager.at(1).cropSize.has_value());
  EXPECT_EQ(*again->editor().clipsManager.at(1).cropSize, QSizeF(320, 180));
  EXPECT_EQ(again->navBar()->ratioMenu()->faceText(), "16:9");

  // Close saves and returns to the page at the normal size.
  QTest::mouseClick(again->findChild<MyBackButton*>("editorClose"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return window->findChild<VideoEditor*>() == nullptr; }));
  EXPECT_TRUE(waitUntil([&] { return window->size() == QSize(810, 620); }));
  // The project was saved again under the same id, which must replace its row and not add a
  // second.
  EXPECT_EQ(editor_test::storedPlaygroundCount(), 1);
}

// Linux lists one directory per thread here; the dot entries are left out because they would add
// two to the count.
int threadsOfThisProcess() {
  return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// A day of reopening one project: each close takes the players and every thread they started
// with it, so nothing piles up from one open to the next.
TEST_F(EditorRealUseTest, ClosingAReopenedProjectEndsItsPlayersAndTheirThreads) {
  const QString first = clipWithTone(folder("media"), "first.mp4", QSize(640, 360), 2.0);
  const QString second = clipWithTone(folder("media"), "second.mp4", QSize(320, 320), 1.0);
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());
  std::vector<ClipModel> clips;
  clips.emplace_back(0us, 2s, "first", QSizeF(640, 360), 2s, first);
  clips.emplace_back(0us, 1s, "second", QSizeF(320, 320), 1s, second);
  // The 3 s total matches the two clips, 2 s + 1 s. The fixed id makes each open and close work on
  // the same project.
  const VideoEditorOptions project(QStringLiteral("7d1c0f0e-0000-4000-8000-0000000000c2"), clips, 16.0 / 9.0, "16:9",
                                   3s, "reopened", "Same as first input", {}, "blur");
  // A failed ASSERT in here returns from the lambda only, which is also why the lambda returns
  // nothing.
  const auto openAndClose = [&] {
    home->openPlayground(project);
    VideoEditor* page = openedEditor();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->editor().playerCount() == 2; }));
    // The count covers the whole process, so exactly two also shows that no player is left from
    // the previous round.
    EXPECT_EQ(MpvCore::liveCount(), 2);
    QTest::mouseClick(page->findChild<MyBackButton*>("editorClose"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window->findChild<VideoEditor*>() == nullptr; }));
    EXPECT_TRUE(waitUntil([] { return MpvCore::liveCount() == 0; }));
  };
  // Idle threads of Qt's shared pool (the saves use it) would otherwise stay half a minute.
  const int poolExpiry = QThreadPool::globalInstance()->expiryTimeout();
  // The pool is shared by the process, so the old value is put back at the end; the checks in
  // between are EXPECTs, which let the test reach that line.
  QThreadPool::globalInstance()->setExpiryTimeout(0);
  // The first open also starts what lives as long as the program (the GL and player libraries).
  openAndClose();
  const int threads = threadsOfThisProcess();
  for (int i = 0; i < 3; ++i) openAndClose();
  // Fewer threads than the baseline is fine, since some counted then may have ended. One thread
  // left behind per open would show up as three extra.
  EXPECT_TRUE(waitUntil([&] { return threadsOfThisProcess() <= threads; }))
      << threadsOfThisProcess() << " threads after three more opens, " << threads << " after the first";
  QThreadPool::globalInstance()->setExpiryTimeout(poolExpiry);
}

}  // namespace
