// The editor with real players drawing through OpenGL (xvfb-run with QT_QPA_PLATFORM=xcb):
// a reopened playground shows its picture, playback across clips shows each clip's frames in
// order, and the keys act once.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QOpenGLWidget>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "models/frame_grid.h"
#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/all_clip_widgets.h"
#include "screens/video_editor/clip_widget.h"
#include "screens/video_editor/current_clip_bar.h"
#include "screens/video_editor/editor_video_player.h"
#include "screens/video_editor/playground_timeline.h"
#include "screens/video_editor/video_editor.h"
#include "support/await_task.h"
#include "support/frame_code.h"
#include "support/media_fixtures.h"
#include "support/wait.h"
#include "video_editor/editor_on_x_fixture.h"
#include "video_editor/editor_test_support.h"
#include "video_editor/stored_playgrounds.h"
#include "widgets/accent_line_edit.h"
#include "widgets/duration_text_field.h"

namespace {

using namespace std::chrono_literals;
using editor_test::bars;
using editor_test::EditorOnXTest;
using editor_test::previewDrawn;
using PlaygroundUi::VideoEditor;
using test_support::awaitTask;
using test_support::waitUntil;

TEST_F(EditorOnXTest, AReopenedPlaygroundShowsItsPicture) {
  const QString clip = bars(folder("media"), "bars.mp4", QSize(640, 360), 2.0);
  ASSERT_FALSE(clip.isEmpty());
  VideoEditor* page = show(std::nullopt, Fh::darkSet());
  awaitTask(page->editor().addFile(clip));
  auto* preview = page->findChild<PlaygroundUi::EditorVideoPlayer*>();
  ASSERT_TRUE(waitUntil([&] { return previewDrawn(preview); })) << "a new playground draws";
  const VideoEditorOptions saved = page->editor().options();
  window.reset();

  page = show(saved, Fh::darkSet());
  ASSERT_TRUE(waitUntil([&] { return !page->editor().isLoading; }));
  preview = page->findChild<PlaygroundUi::EditorVideoPlayer*>();
  EXPECT_TRUE(waitUntil([&] { return previewDrawn(preview); })) << "a reopened playground draws";
}

// A playground stored by its Close and opened again from the database shows its clips on the
// timeline once it has loaded, each box laid out and shown, with no click on the track first.
TEST_F(EditorOnXTest, AReopenedStoredPlaygroundShowsItsClipsWithoutAClick) {
  const QStringList clips{bars(folder("media"), "first clip.mp4", QSize(320, 180), 2.0),
                          fixtures::mpeg2ProgramStream(folder("media"), "second.mpg", 3.0)};
  ASSERT_FALSE(clips.contains(QString()));
  VideoEditor* page = show(std::nullopt, Fh::darkSet());
  for (const QString& clip : clips) awaitTask(page->editor().addFile(clip));
  ASSERT_EQ(page->editor().clipsManager.size(), 2);
  awaitTask(page->close());
  window.reset();
  const QList<VideoEditorOptions> stored = editor_test::storedPlaygrounds();
  ASSERT_EQ(stored.size(), 1);

  page = show(stored.first(), Fh::darkSet());
  ASSERT_TRUE(waitUntil([&] { return !page->editor().isLoading; }));
  const auto* row = page->findChild<PlaygroundUi::Timeline*>()->clipRow();
  const auto laidOut = [&] {
    if (row->boxes().size() != 2 || !row->isVisible()) return false;
    return std::all_of(row->boxes().begin(), row->boxes().end(),
                       [](const PlaygroundUi::ClipWidget* box) { return box->isVisible() && box->width() > 0; });
  };
  ASSERT_TRUE(waitUntil(laidOut)) << "boxes: " << row->boxes().size();
  const QList<PlaygroundUi::ClipWidget*>& boxes = row->boxes();
  EXPECT_GT(boxes.at(1)->x(), boxes.at(0)->x()) << "side by side in list order";
  EXPECT_GT(boxes.at(1)->width(), boxes.at(0)->width()) << "3 s is wider than 2 s";
  auto* preview = page->findChild<PlaygroundUi::EditorVideoPlayer*>();
  EXPECT_TRUE(waitUntil([&] { return previewDrawn(preview); })) << "the reopened playground draws";
}

// Keys typed into the window reach the focus widget as a user's do. Wherever a click leaves the
// focus on the page (a clip, a handle, a field and then a clip again), each shortcut acts once;
// while a field has the focus the keys are its own.
TEST_F(EditorOnXTest, ShortcutsActOnceWhereverAClickLeavesTheFocus) {
  const QStringList clips{bars(folder("media"), "first.mp4", QSize(320, 180), 4.0),
                          bars(folder("media"), "second.mp4", QSize(320, 180), 4.0)};
  VideoEditor* page = show(std::nullopt, Fh::darkSet());
  VideoEditorProvider& state = page->editor();
  for (const QString& clip : clips) awaitTask(state.addFile(clip));
  auto* timeline = page->findChild<PlaygroundUi::Timeline*>();
  auto* row = timeline->clipRow();
  ASSERT_TRUE(waitUntil([&] { return row->boxes().size() == 2; }));
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QWindow* typed = window->windowHandle();
  const auto clickBox = [&](int index, QPoint at) {
    QTest::mouseClick(row->boxes().at(index), Qt::LeftButton, Qt::NoModifier, at);
    QTest::qWait(50);
  };
  const auto boxMiddle = [&](int index) { return row->boxes().at(index)->rect().center(); };

  struct Place {
    const char* name;
    std::function<void()> click;
  };
  const Place places[] = {
      {"a clip", [&] { clickBox(0, boxMiddle(0)); }},
      {"a handle",
       [&] {
         clickBox(0, boxMiddle(0));
         clickBox(0, row->boxes().at(0)->endHandleRect().center().toPoint());
         clickBox(0, boxMiddle(0));
       }},
      {"a field, then a clip",
       [&] {
         clickBox(0, boxMiddle(0));
         auto* field = timeline->clipBar()->startField()->editor();
         QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
         ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
         state.markers.clear();
         QTest::keyClick(typed, Qt::Key_M);
         QTest::keyClick(typed, Qt::Key_Space);
         EXPECT_TRUE(state.markers.empty()) << "M is the field's";
         EXPECT_FALSE(state.isPlaying) << "Space is the field's";
         clickBox(0, boxMiddle(0));
       }},
  };
  for (const Place& place : places) {
    place.click();
    ASSERT_EQ(state.currentIndex, 0) << place.name;
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && (focus == window.get() || window->isAncestorOf(focus)))
        << place.name << " " << (focus ? focus->metaObject()->className() : "none") << " "
        << (focus ? focus->objectName().toStdString() : "");

    state.markers.clear();
    QTest::keyClick(typed, Qt::Key_M);
    EXPECT_EQ(state.markers.size(), 1u) << "M: " << place.name;

    QTest::keyClick(typed, Qt::Key_Space);
    EXPECT_TRUE(state.isPlaying) << "Space plays: " << place.name;
    QTest::keyClick(typed, Qt::Key_Space);
    EXPECT_FALSE(state.isPlaying) << "Space again stops: " << place.name;

    const auto position = state.currentPosition;
    QTest::keyClick(typed, Qt::Key_Right);
    EXPECT_TRUE(waitUntil([&] { return state.currentPosition > position; })) << "Right: " << place.name;

    QTest::keyClick(typed, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(state.clipsManager.size(), 3) << "Ctrl+B cuts once: " << place.name;
    QTest::keyClick(typed, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return state.currentIndex == 2; })) << "Ctrl+Right: " << place.name;
    QTest::keyClick(typed, Qt::Key_Backspace);
    EXPECT_TRUE(waitUntil([&] { return state.clipsManager.size() == 2; })) << "Backspace: " << place.name;
    QTest::qWait(100);
    EXPECT_EQ(state.clipsManager.size(), 2) << "deleted once: " << place.name;
    ASSERT_TRUE(waitUntil([&] { return row->boxes().size() == 2; })) << place.name;
  }
}

// One frame the preview drew while playing: the clip current then, the playhead, and the code the
// picture carries (see fixtures::frameCodedClip).
struct ShownFrame {
  int index = 0;
  std::int64_t playheadMs = 0;
  std::optional<fixtures::FrameCode> code;
};

// Records every frame the preview's current view draws.
class ShownFrames {
 public:
  ShownFrames(PlaygroundUi::EditorVideoPlayer* preview, const VideoEditorProvider& state) {
    for (QOpenGLWidget* view : preview->findChildren<QOpenGLWidget*>()) {
      QObject::connect(view, &QOpenGLWidget::frameSwapped, preview, [this, preview, view, &state] {
        if (!recording || !state.isPlaying || view != preview->currentView()) return;
        frames.push_back(ShownFrame{state.currentIndex, editorMs(state.currentPosition),
                                    fixtures::readFrameCode(preview->shownPicture())});
      });
    }
  }
  static std::int64_t editorMs(std::chrono::microseconds d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  }

  bool recording = false;
  std::vector<ShownFrame> frames;
};

// Four clips of 2 s from different files, each frame carrying its clip and frame number, 30 frames
// a second. Played from 1 s, several times over (a player left at its file's end by one run
// must not take the next one back) and at other speeds with trimmed clips: the playhead only
// moves forward, and the preview only shows frames of the clips' trimmed ranges, in order.
TEST_F(EditorOnXTest, PlaybackGoesForwardFromEachClipsEndToTheNextClipsStart) {
  constexpr int kRate = 30;
  QStringList files;
  for (int code = 1; code <= 4; ++code) {
    files << fixtures::frameCodedClip(folder("media"), QStringLiteral("clip%1.mp4").arg(code), code, 2.0,
                                      QString::number(kRate));
  }
  ASSERT_FALSE(files.contains(QString()));
  const struct {
    const char* name;
    double speed;
    int trimmedClip;  // -1: none
    int beginMs;
    int endMs;
    int runs;
  } cases[] = {{"whole clips at 1x", 1.0, -1, 0, 2000, 2},
               {"the second clip ending at 1.5 s, at 1.25x", 1.25, 1, 0, 1500, 1},
               {"the third clip from 0.5 s to 1.5 s, at 2x", 2.0, 2, 500, 1500, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VideoEditor* page = show(std::nullopt, Fh::darkSet());
    VideoEditorProvider& state = page->editor();
    for (const QString& file : files) awaitTask(state.addFile(file));
    ASSERT_EQ(state.clipsManager.size(), 4);
    if (c.trimmedClip >= 0) {
      state.clipsManager.updateClip(c.trimmedClip, c.beginMs, c.endMs);
      state.updateTotalDuration();
    }
    while (state.playbackSpeed != c.speed) state.nextSpeed();
    auto* preview = page->findChild<PlaygroundUi::EditorVideoPlayer*>();
    ASSERT_TRUE(waitUntil([&] { return fixtures::readFrameCode(preview->shownPicture()).has_value(); }));
    // Every player's view is made by now (one per file, when it opened).
    ShownFrames shown(preview, state);
    std::vector<std::int64_t> playheads;
    QObject::connect(&state, &VideoEditorProvider::changed, page, [&] {
      if (shown.recording && state.isPlaying) playheads.push_back(ShownFrames::editorMs(state.currentPosition));
    });
    for (int run = 0; run < c.runs; ++run) {
      SCOPED_TRACE(testing::Message() << "run " << run + 1);
      awaitTask(state.seek(1s));
      shown.frames.clear();
      playheads.clear();
      shown.recording = true;
      state.play();
      ASSERT_TRUE(waitUntil([&] { return !state.isPlaying; }, 60000));
      shown.recording = false;

      for (std::size_t i = 1; i < playheads.size(); ++i) {
        ASSERT_GE(playheads[i], playheads[i - 1]) << "the playhead went back at sample " << i;
      }
      // The frames shown, in the order of the timeline: each clip's from its trimmed start on.
      int lastClip = 0;
      int lastFrame = -1;
      std::set<int> clipsSeen;
      int read = 0;
      for (const ShownFrame& frame : shown.frames) {
        if (!frame.code) continue;
        ++read;
        const int index = frame.code->clip - 1;
        const ClipModel& clip = state.clipsManager.at(index);
        const double atMs = frame.code->frame * 1000.0 / kRate;
        const auto beginMs = static_cast<double>(ShownFrames::editorMs(clip.begin));
        const auto endMs = static_cast<double>(ShownFrames::editorMs(clip.end));
        EXPECT_TRUE(atMs >= beginMs - 1 && atMs < endMs)
            << "clip " << index + 1 << " frame " << frame.code->frame << " is outside " << beginMs << "-" << endMs
            << " ms (playhead " << frame.playheadMs << ")";
        EXPECT_TRUE(index > lastClip || (index == lastClip && frame.code->frame >= lastFrame))
            << "clip " << index + 1 << " frame " << frame.code->frame << " after clip " << lastClip + 1 << " frame "
            << lastFrame << " (playhead " << frame.playheadMs << ")";
        lastClip = index;
        lastFrame = frame.code->frame;
        clipsSeen.insert(index);
      }
      EXPECT_EQ(clipsSeen, (std::set<int>{0, 1, 2, 3})) << read << " frames read";
      EXPECT_EQ(state.currentIndex, 0);
    }
    window.reset();
  }
}

// Played out from 7.3 s of four 2 s clips: the preview shows the frame at the playhead, of the
// clip that is highlighted, and Delete removes that clip.
TEST_F(EditorOnXTest, AfterPlaybackRunsOutTheShownHighlightedAndDeletedClipAreOne) {
  QStringList files;
  for (int code = 1; code <= 4; ++code) {
    files << fixtures::frameCodedClip(folder("media"), QStringLiteral("clip%1.mp4").arg(code), code, 2.0);
  }
  ASSERT_FALSE(files.contains(QString()));
  VideoEditor* page = show(std::nullopt, Fh::darkSet());
  VideoEditorProvider& state = page->editor();
  for (const QString& file : files) awaitTask(state.addFile(file));
  auto* preview = page->findChild<PlaygroundUi::EditorVideoPlayer*>();
  auto* row = page->findChild<PlaygroundUi::Timeline*>()->clipRow();
  ASSERT_TRUE(waitUntil([&] { return row->boxes().size() == 4; }));
  const auto highlighted = [&] {
    std::vector<int> selected;
    for (int i = 0; i < row->boxes().size(); ++i) {
      if (row->boxes().at(i)->isSelected()) selected.push_back(i);
    }
    return selected;
  };

  awaitTask(state.seek(7300ms));
  ASSERT_EQ(highlighted(), std::vector<int>{3});
  state.play();
  ASSERT_TRUE(waitUntil([&] { return !state.isPlaying; }));
  EXPECT_EQ(state.currentPosition, 0s);
  std::optional<fixtures::FrameCode> code;
  const bool agreed = waitUntil([&] {
    code = fixtures::readFrameCode(preview->shownPicture());
    return code && code->clip - 1 == state.currentIndex && highlighted() == std::vector<int>{state.currentIndex};
  });
  ASSERT_TRUE(agreed) << "current " << state.currentIndex << ", highlighted "
                      << (highlighted().empty() ? -1 : highlighted().front()) << ", shown clip "
                      << (code ? code->clip - 1 : -1);
  EXPECT_EQ(code, (fixtures::FrameCode{1, 0})) << "the first clip's first frame, where the playhead is";

  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window->windowHandle(), Qt::Key_Delete);
  ASSERT_TRUE(waitUntil([&] { return state.clipsManager.size() == 3; }));
  for (const ClipModel& clip : state.clipsManager.clips()) {
    EXPECT_NE(clip.videoFilePath, files.at(code->clip - 1)) << "Delete removed the clip shown and highlighted";
  }
}

// Paused, the preview shows the frame whose span holds the playhead, never the one after it: 20 ms
// into frame 12, and at the end of a clip trimmed to 1.5 s its last frame, 44. Frame steps go on
// from there into the next clip and back, and a cut inside frame 12 starts its second part with
// that frame, which stays on screen. Before, the preview showed frames 13 and 45.
TEST_F(EditorOnXTest, ThePausedPictureIsTheFrameAtThePlayhead) {
  for (const char* rate : {"30", "30000/1001"}) {
    SCOPED_TRACE(rate);
    QStringList files;
    for (int code = 1; code <= 2; ++code) {
      const QString name = QStringLiteral("%1-%2.mp4").arg(code).arg(QString(rate).replace('/', '_'));
      files << fixtures::frameCodedClip(folder("media"), name, code, 2.0, rate);
    }
    ASSERT_FALSE(files.contains(QString()));
    VideoEditor* page = show(std::nullopt, Fh::darkSet());
    VideoEditorProvider& state = page->editor();
    for (const QString& file : files) awaitTask(state.addFile(file));
    ASSERT_EQ(state.clipsManager.size(), 2);
    state.clipsManager.updateClip(0, 0, 1500);
    state.updateTotalDuration();
    auto* preview = page->findChild<PlaygroundUi::EditorVideoPlayer*>();
    std::optional<fixtures::FrameCode> shown;
    const auto shows = [&](fixtures::FrameCode expected) {
      return waitUntil([&] {
        shown = fixtures::readFrameCode(preview->shownPicture());
        return shown == expected;
      });
    };
    const struct {
      const char* what;
      std::function<void()> go;
      fixtures::FrameCode expected;
    } places[] = {
        {"20 ms into frame 12", [&] { awaitTask(state.seek(420ms)); }, {1, 12}},
        {"the trimmed clip's end", [&] { awaitTask(state.seek(1500ms)); }, {1, 44}},
        {"a frame on from there", [&] { awaitTask(state.toNextFrame()); }, {2, 0}},
        {"a frame back", [&] { awaitTask(state.toPrevFrame()); }, {1, 44}},
        {"20 ms into frame 12 again", [&] { awaitTask(state.seek(420ms)); }, {1, 12}},
        {"cut there", [&] { state.cutAtCurrentDuration(); }, {1, 12}},
        {"a frame back from the second part's first frame", [&] { awaitTask(state.toPrevFrame()); }, {1, 11}},
    };
    for (const auto& place : places) {
      place.go();
      EXPECT_TRUE(shows(place.expected)) << place.what << ": shows "
                                         << (shown ? fixtures::frameName(*shown) : std::string("nothing"));
    }
    ASSERT_EQ(state.clipsManager.size(), 3);
    EXPECT_EQ(state.clipsManager.at(1).begin, std::chrono::milliseconds(FrameGrid::fromRate(rate)->startMs(12)));
    window.reset();
  }
}

}  // namespace
