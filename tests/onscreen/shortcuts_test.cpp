// The playground's keyboard shortcuts with the focus where a user leaves it: each press acts
// once, whatever was clicked last (a clip, a clip's time field left for the preview).

#include <chrono>
#include <functional>
#include <ostream>
#include <vector>

#include <QApplication>
#include <QOpenGLWidget>
#include <gtest/gtest.h>

#include "onscreen/onscreen_program.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/video_editor.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/screen_driver.h"
#include "support/wait.h"
#include "tervik_app.h"
#include "widgets/overlay_layer.h"

namespace {

using namespace std::chrono_literals;
using namespace onscreen_test;
using screen_driver::click;
using screen_driver::findVisibleByClass;
using screen_driver::pressKey;
using test_support::awaitTask;
using test_support::waitUntil;

// Where the user clicked last before pressing the key.
enum class FocusPlace { clip, timeFieldThenPreview };

// Plain copies of the editor's values, so the one taken before the key press stays put while the
// editor moves on.
struct Snapshot {
  std::size_t markers = 0;
  std::size_t clips = 0;
  bool playing = false;
  VideoEditorProvider::Duration position{0};
};

struct ShortcutCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  // Has to be false for no action and also for two, because the test asks it twice: while waiting
  // for the action and again once the screen is still. The later snapshot comes first; swapped,
  // the steps would change sign.
  std::function<bool(const Snapshot& now, const Snapshot& before)> actedOnce;
};

Snapshot snapshotOf(const VideoEditorProvider& state) {
  return Snapshot{state.markers.size(), state.clipsManager.clips().size(), state.isPlaying, state.currentPosition};
}

// The list is static because each Case keeps a pointer to one of its entries.
const std::vector<ShortcutCase>& shortcutCases() {
  static const std::vector<ShortcutCase> cases{
      {"SpacePlays", Qt::Key_Space, Qt::NoModifier, [](const Snapshot& now, const Snapshot&) { return now.playing; }},
      {"RightArrowStepsOneFrame", Qt::Key_Right, Qt::NoModifier,
       [](const Snapshot& now, const Snapshot& before) {
         // One frame is 40 ms and two are 80 ms, so the 60 ms bound lies between them with room
         // for rounding.
         const auto step = now.position - before.position;
         return step > 0us && step < 60ms;  // one frame at 25 frames a second, not two
       }},
      {"LeftArrowStepsOneFrameBack", Qt::Key_Left, Qt::NoModifier,
       [](const Snapshot& now, const Snapshot& before) {
         // Subtracted the other way round, so a step back comes out positive and a step forward
         // fails the first comparison.
         const auto step = before.position - now.position;
         return step > 0us && step < 60ms;
       }},
      {"MAddsOneMarker", Qt::Key_M, Qt::NoModifier,
       [](const Snapshot& now, const Snapshot& before) { return now.markers == before.markers + 1; }},
      {"CtrlBCutsOnce", Qt::Key_B, Qt::ControlModifier,
       [](const Snapshot& now, const Snapshot& before) { return now.clips == before.clips + 1; }},
  };
  return cases;
}

struct Case {
  const ShortcutCase* shortcut;
  FocusPlace focus;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.shortcut->name
       << (c.focus == FocusPlace::clip ? ", after clicking a clip" : ", after leaving a time field");
}

class ShortcutsTest : public OnscreenProgram, public ::testing::WithParamInterface<Case> {};

// Crosses both focus places with the five shortcuts, 10 cases in all, those with the clip focused
// first.
std::vector<Case> cases() {
  std::vector<Case> all;
  for (FocusPlace focus : {FocusPlace::clip, FocusPlace::timeFieldThenPreview}) {
    for (const ShortcutCase& shortcut : shortcutCases()) all.push_back({&shortcut, focus});
  }
  return all;
}

TEST_P(ShortcutsTest, EachActsOnce) {
  const Case& c = GetParam();
  const QString clip = fixtures::videoWithTone(mediaFolder(), "shortcut clip.mp4", 4.0, QSize(320, 240));
  ASSERT_FALSE(clip.isEmpty());
  ASSERT_NE(openNewPlayground(clip), nullptr);
  auto* page = window()->findChild<PlaygroundUi::VideoEditor*>();
  ASSERT_NE(page, nullptr);
  VideoEditorProvider& state = page->editor();
  // The clip count of 1 is the base for the cut, which has to make it 2. The controller is waited
  // for as well, since the clip alone does not show that the preview has one.
  ASSERT_TRUE(waitUntil([&] { return state.clipsManager.clips().size() == 1 && state.videoController(); }));
  waitForStillScreen();

  QList<QWidget*> clips = findVisibleByClass(page, "ClipWidget");
  ASSERT_FALSE(clips.isEmpty()) << "the clip shows on the timeline";
  // Done for both focus places. The time field is looked for only after the clip has been clicked.
  click(clips.first());
  if (c.focus == FocusPlace::timeFieldThenPreview) {
    QWidget* field = page->findChild<QWidget*>(QStringLiteral("clipStartField"));
    ASSERT_TRUE(field && field->isVisible()) << "the clip's start field shows";
    click(field);
    QWidget* preview = nullptr;
    // There is no break, so with several visible views the last one found is clicked.
    for (QOpenGLWidget* view : page->findChildren<QOpenGLWidget*>()) {
      if (view->isVisible()) preview = view;
    }
    ASSERT_NE(preview, nullptr);
    click(preview);
  }
  waitForStillScreen();
  // The playhead inside the clip, so a cut has something to cut (leaving the start field puts
  // it at the clip's start).
  awaitTask(state.seek(1s));
  // Taken after the seek has finished, or the jump to 1 s would count as part of the step. From
  // there a right arrow should give about 1.04 s and a left arrow 0.96 s, so both have room inside
  // the clip.
  const Snapshot before = snapshotOf(state);

  // Nothing between the last click and this press sets the focus by hand, so the key meets it
  // where the clicks left it.
  pressKey(window(), c.shortcut->key, c.shortcut->modifiers);
  // The message takes new snapshots, so its values may be later than the ones the wait last
  // tested.
  EXPECT_TRUE(waitUntil([&] { return c.shortcut->actedOnce(snapshotOf(state), before); }))
      << c.shortcut->name << " did not act; focus: "
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
      << ", position " << before.position.count() << " -> " << snapshotOf(state).position.count() << ", clips "
      << before.clips << " -> " << snapshotOf(state).clips << ", playing " << snapshotOf(state).playing;
  // Any second action would have come with the first.
  if (c.shortcut->key != Qt::Key_Space) {
    // Gives a second action time to show: two markers or two cuts would break the exact count, and
    // two frames the 60 ms bound. Space is left out because a playing picture keeps the screen
    // moving.
    waitForStillScreen();
    EXPECT_TRUE(c.shortcut->actedOnce(snapshotOf(state), before)) << c.shortcut->name << " acted more than once";
  }
  // The Space case leaves the clip playing, so playback is stopped before the fixture is torn
  // down.
  state.stop();
}

INSTANTIATE_TEST_SUITE_P(Playground, ShortcutsTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // Both parts are needed for a unique name, as each shortcut runs twice:
                           // CtrlBCutsOnce_AfterClickingAClip and
                           // CtrlBCutsOnce_AfterLeavingATimeField.
                           return std::string(info.param.shortcut->name) + (info.param.focus == FocusPlace::clip
                                                                                ? "_AfterClickingAClip"
                                                                                : "_AfterLeavingATimeField");
                         });

}  // namespace
