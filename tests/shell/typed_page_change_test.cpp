// A number typed into a tool's field, then another tool clicked in the sidebar and the first one
// clicked again: the number is still there, in the page's rows and in a file's own panel. Typed
// and clicked through the window's own input, in both colour sets.

#include <memory>

#include <QTest>
#include <gtest/gtest.h>

#include "models/input_audio.h"
#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "providers/tools/video/video_resizer_tasks.h"
#include "screens/audio/waveform_video.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_sidebar.h"
#include "screens/video/video_resizer.h"
#include "shell/shell_test_support.h"
#include "support/window_input.h"
#include "tervik_app.h"
#include "utils/task_helper/media_information.h"
#include "widgets/input_file_list.h"
#include "widgets/input_file_tile.h"
#include "widgets/input_tile_parts.h"
#include "widgets/my_page.h"
#include "widgets/numeric_text_field.h"
#include "widgets/sidebar_item.h"
#include "widgets/sliver_scroll_view.h"

namespace {

using shell_test::spin;
using shell_test::waitUntil;

using test_support::clickThrough;
using test_support::typeThrough;

// Several fields can share one object name, so the first visible one counts. A null holder gives
// null, which lets callers pass on a lookup that failed.
NumericTextField* changedPageField(QWidget* holder, const char* name) {
  if (!holder) return nullptr;
  for (NumericTextField* field : holder->findChildren<NumericTextField*>(name)) {
    if (field->isVisible()) return field;
  }
  return nullptr;
}

// The field `name` of the first file's panel, the panel opened by its strip and scrolled into
// view under the pinned header.
NumericTextField* changedPagePanelField(InputFileList* list, const char* name) {
  // The tile may not exist yet right after the page is shown, so it is waited for; null tells the
  // caller that a step failed.
  if (!waitUntil([&] { return list->tileAt(0) != nullptr; })) return nullptr;
  InputFileTile* tile = list->tileAt(0);
  // Only a collapsed tile is clicked, so the function can be called again for a panel that is
  // already open.
  if (!tile->isExpanded() && !clickThrough(tile->stripRow())) return nullptr;
  if (!waitUntil([&] { return changedPageField(tile->optionsPanel(), name) != nullptr; })) return nullptr;
  SliverScrollView* view = SliverScrollView::enclosing(list);
  waitUntil(
      [&] {
        // Moves the tile's top to the lower edge of the pinned header. At offset 100, with the
        // tile at 300 and the header ending at 60, the new offset is 340. Each poll repeats this,
        // as the layout may still change while the panel opens; once the tile is in place the
        // correction is 0.
        view->setScrollOffset(view->scrollOffset() + tile->mapTo(view->viewport(), QPoint(0, 0)).y() -
                              view->pinnedBottom());
        NumericTextField* field = changedPageField(tile->optionsPanel(), name);
        // The whole field has to lie inside the viewport, since the click that follows goes
        // through the window at the field's position.
        return field &&
               view->viewport()->rect().contains(QRect(field->mapTo(view->viewport(), QPoint(0, 0)), field->size()));
      });
  return changedPageField(tile->optionsPanel(), name);
}

class TypedPageChange : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    storeSetUpState();
    app = showRootView();
    provider = app->taskProvider();
    home = app->findChild<HomeScreen*>();
    ASSERT_NE(home, nullptr);
    window()->activateWindow();
    // Without an active window no editor gets the keyboard focus. A fatal failure here also keeps
    // the test body from running.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
  }

  // Shows a tool of a section through the sidebar.
  template <class Page>
  Page* show(const char* section, const char* entry) {
    // The section is opened first, because the entry is then clicked through the window and has to
    // be on screen.
    provider->changeShowenScreen(QString::fromLatin1(section));
    EXPECT_TRUE(clickThrough(home->sidebar()->entry(QString::fromLatin1(entry))));
    Page* page = nullptr;
    EXPECT_TRUE(waitUntil(
        [&] {
          // The home screen's page may be the wanted type itself or hold it further down, so both
          // are tried. If neither is found the result stays null, which callers check.
          page = qobject_cast<Page*>(home->page());
          if (!page) page = home->findChild<Page*>();
          return page && page->isVisible();
        }));
    return page;
  }

  TervikApp* app = nullptr;
  TaskProvider* provider = nullptr;
  HomeScreen* home = nullptr;
};

}  // namespace

TEST_F(TypedPageChange, AWidthTypedInThePagesRowsIsThereAfterAnotherTool) {
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    app->themeProvider()->rebuild(dark ? Fh::darkSet() : Fh::lightSet());
    auto* page = show<VideoResizer>("videoToolsScreen", "Resizer");
    ASSERT_NE(page, nullptr);
    NumericTextField* width = changedPageField(page->page()->optionsColumn(), "widthField");
    ASSERT_NE(width, nullptr);
    ASSERT_TRUE(clickThrough(width->editor()));
    ASSERT_TRUE(waitUntil([&] { return width->editor()->hasFocus(); }));
    // Each colour set types its own number, so the second pass cannot succeed on the 420 left by
    // the first.
    const QString typed = dark ? QStringLiteral("420") : QStringLiteral("436");
    typeThrough(window(), typed);
    ASSERT_TRUE(clickThrough(home->sidebar()->entry(QStringLiteral("Compressor"))));
    spin(50);
    page = show<VideoResizer>("videoToolsScreen", "Resizer");
    ASSERT_NE(page, nullptr);
    // The stored default is checked besides the text, which shows that the number reached the
    // tool's options and not just the editor.
    EXPECT_EQ(provider->tool<VideoResizerTasks>()->defaults.width, typed.toInt());
    // The field is looked up again, as the earlier pointer may belong to a page that is gone.
    NumericTextField* shown = changedPageField(page->page()->optionsColumn(), "widthField");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), typed);
  }
}

TEST_F(TypedPageChange, AWidthTypedInAFilesPanelIsThereAfterAnotherTool) {
  MediaInformation info;
  // No song is written to disk: the entry exists in memory only, and the test keeps a share of it
  // to read its options later.
  const auto song = std::make_shared<InputAudio>(info, folder("in") + "/song.mp3");
  // The entry is added before the page is first shown, so the list has a first tile to open.
  provider->inputAudios[QStringLiteral("audioWaveformVideo")] = {song};
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    app->themeProvider()->rebuild(dark ? Fh::darkSet() : Fh::lightSet());
    auto* page = show<WaveformVideo>("audioToolsScreen", "Waveform video");
    ASSERT_NE(page, nullptr);
    NumericTextField* width = changedPagePanelField(page->list(), "widthField");
    ASSERT_NE(width, nullptr);
    ASSERT_TRUE(clickThrough(width->editor()));
    // Typed keys go to the window's focus widget, so typing has to wait until the editor has the
    // focus.
    ASSERT_TRUE(waitUntil([&] { return width->editor()->hasFocus(); }));
    const QString typed = dark ? QStringLiteral("722") : QStringLiteral("734");
    typeThrough(window(), typed);
    ASSERT_TRUE(clickThrough(home->sidebar()->entry(QStringLiteral("Converter"))));
    spin(50);
    page = show<WaveformVideo>("audioToolsScreen", "Waveform video");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(song->audioWaveformOptions.width, typed.toInt()) << "the file's own options stay";
    // The panel may be collapsed or scrolled away after the return, so it is opened and brought
    // into view again.
    NumericTextField* shown = changedPagePanelField(page->list(), "widthField");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), typed);
  }
}
