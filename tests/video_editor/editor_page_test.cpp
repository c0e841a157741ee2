/*
 * Drives the editor page through its widgets and through key, mouse and drag events, then compares
 * the provider's state, the stored rows and the documents handed over. What returns a task is run
 * to its end with awaitTask; keys and drops start work that may finish later, so their results are
 * polled with waitUntil. Failed saves come from breakDatabase(), and pointing `database` back at
 * the run's own one lets the same open page save again. The fixture's closes, resizes and exported
 * record which callbacks the page has called.
 */
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/confirm_dialog.h"
#include "screens/video_editor/nav_bar.h"
#include "screens/video_editor/register_video_editor.h"
#include "screens/video_editor/video_editor.h"
#include "support/await_task.h"
#include "support/wait.h"
#include "utils/cache/cache.h"
#include "video_editor/editor_page_fixture.h"
#include "video_editor/editor_test_support.h"
#include "video_editor/stored_playgrounds.h"
#include "widgets/accent_line_edit.h"
#include "widgets/color_picker.h"
#include "widgets/color_picker_panel.h"
#include "widgets/dropped_items.h"
#include "widgets/hover_icon_button.h"
#include "widgets/my_back_button.h"
#include "widgets/my_color_picker.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/my_text_field.h"
#include "widgets/overlay_layer.h"
#include "widgets/popup_menus/video_ratio_pop_up.h"
#include "widgets/video_file_dropper_wrapper.h"

namespace {

using namespace std::chrono_literals;
using editor_test::EditorPageTest;
using editor_test::fakeInfo;
using editor_test::kPageClipA;
using editor_test::kPageClipB;
using PlaygroundUi::ConfirmDialog;
using PlaygroundUi::VideoEditor;
using test_support::awaitTask;
using test_support::waitUntil;

// A page without a stored document skips the loading cover: its content is there as soon as show()
// returns. The focus is polled for, because the window has to become active before a widget in it
// can hold it.
TEST_F(EditorPageTest, ANewPlaygroundShowsTheWholePageWithTheShortcutsFocused) {
  VideoEditor* page = show();
  ASSERT_NE(page->content(), nullptr);
  EXPECT_TRUE(page->content()->isVisible());
  EXPECT_FALSE(page->spinner()->isVisible());
  EXPECT_NE(page->findChild<MyBackButton*>("editorClose"), nullptr);
  EXPECT_EQ(page->shortcutHolder()->size(), QSize(1, 1));
  EXPECT_TRUE(waitUntil([&] { return page->shortcutHolder()->hasFocus(); }));
  EXPECT_EQ(page->navBar()->height(), PlaygroundUi::NavBar::kHeight);
}

TEST_F(EditorPageTest, AStoredPlaygroundShowsOnlyTheSpinnerUntilItHasLoaded) {
  // Has to come before show(), which copies it into the services. The 300 ms hold loading open
  // long enough for the checks on the cover to run.
  settle = 300ms;
  VideoEditorOptions doc = editor_test::document({editor_test::clip(kPageClipA, 0, 4000, QSizeF(1920, 1080))},
                                                 {{kPageClipA, known[kPageClipA]}}, 1.0, "1:1", "#000000");
  VideoEditor* page = show(doc);
  EXPECT_TRUE(page->spinner()->isVisible());
  EXPECT_EQ(page->spinner()->geometry(), page->rect()) << "the cover hides the whole page";
  EXPECT_EQ(page->childAt(page->rect().topLeft() + QPoint(20, 40)), page->spinner())
      << "Close is not reachable while loading";
  EXPECT_FALSE(page->content()->isEnabled());
  EXPECT_FALSE(page->shortcutHolder()->hasFocus());
  ASSERT_TRUE(waitUntil([&] { return !page->editor().isLoading; }));
  ASSERT_NE(page->content(), nullptr);
  EXPECT_TRUE(page->content()->isVisible());
  EXPECT_TRUE(page->content()->isEnabled());
  EXPECT_FALSE(page->spinner()->isVisible());
  EXPECT_NE(page->findChild<MyBackButton*>("editorClose"), nullptr);
}

// The same page is closed twice, first over a broken database and then over the working one. A
// failed save must stop close() before the resize, the closes callback and the layer's closing,
// and leave one toast.
TEST_F(EditorPageTest, CloseKeepsThePageWhileSavingFailsAndLeavesOnceSaved) {
  VideoEditor* page = show();
  awaitTask(page->editor().addFile(kPageClipA));
  page->editor().fileName = "kept edits";
  breakDatabase();
  awaitTask(page->close());
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(resizes, 0);
  EXPECT_FALSE(sheet->isClosed()) << "the edits would be lost";
  EXPECT_EQ(feedback->toasts(), QStringList({VideoEditor::saveFailedText()}));

  database = &editor_test::runDatabase();
  // close() may delete the layer as well as close it; QPointer turns null in that case, and either
  // outcome passes below.
  QPointer<OverlayLayer> layer(sheet);
  awaitTask(page->close());
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(resizes, 1);
  EXPECT_TRUE(!layer || layer->isClosed());
  const QList<VideoEditorOptions> rows = editor_test::storedPlaygrounds();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.first().fileName, "kept edits");
  EXPECT_EQ(rows.first().clips.size(), 1u);
}

// The document is handed over only after the save has worked. On failure the dialog stays open, so
// the second call can go on from the same one.
TEST_F(EditorPageTest, ExportKeepsTheDialogWhileSavingFailsThenHandsOverTheDocument) {
  VideoEditor* page = show();
  awaitTask(page->editor().addFile(kPageClipA));
  page->openExportDialog();
  ASSERT_NE(page->exportDialog(), nullptr);
  QPointer<ConfirmDialog> dialog(page->exportDialog());
  breakDatabase();
  awaitTask(page->exportPlayground());
  EXPECT_TRUE(exported.empty());
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(OverlayLayer::enclosing(dialog)->isClosed());
  EXPECT_EQ(feedback->toasts(), QStringList({VideoEditor::saveFailedText()}));

  database = &editor_test::runDatabase();
  awaitTask(page->exportPlayground());
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_EQ(exported[0].id, page->editor().id);
  EXPECT_EQ(exported[0].clips.size(), 1u);
  EXPECT_TRUE(!dialog || OverlayLayer::enclosing(dialog)->isClosed());
  EXPECT_FALSE(sheet->isClosed()) << "the opener removes the page";
  EXPECT_EQ(storedCount(), 1);
}

TEST_F(EditorPageTest, WithoutClipsCloseDeletesTheStoredRowAndExportStillHandsOverTheDocument) {
  VideoEditor* page = show();
  awaitTask(page->editor().addFile(kPageClipA));
  // Puts a row in the database first; otherwise the count of 0 after the export would hold even if
  // nothing were deleted.
  awaitTask(page->editor().saveToTheDb());
  ASSERT_EQ(storedCount(), 1);
  awaitTask(page->editor().deleteClip());
  page->openExportDialog();
  awaitTask(page->exportPlayground());
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_TRUE(exported[0].clips.empty());
  EXPECT_EQ(storedCount(), 0);

  awaitTask(page->editor().addFile(kPageClipB));
  awaitTask(page->editor().saveToTheDb());
  awaitTask(page->editor().deleteClip());
  awaitTask(page->close());
  EXPECT_EQ(storedCount(), 0);
  EXPECT_EQ(closes, 1);
}

TEST_F(EditorPageTest, ARatioReplacesTheCurrentClipsCropAndAutoCannotBeChosen) {
  VideoEditor* page = show();
  awaitTask(page->editor().addFile(kPageClipA));
  awaitTask(page->editor().addFile(kPageClipB));
  VideoRatioPopUp* menu = page->navBar()->ratioMenu();
  ASSERT_NE(menu, nullptr);
  // The entries are built for this call and belong to the test, which deletes them once their
  // values are noted.
  const QList<MyPopupMenuEntry*> entries = menu->buildEntries();
  QStringList names;
  for (MyPopupMenuEntry* entry : entries) {
    auto* item = qobject_cast<MyPopupMenuItem*>(entry);
    ASSERT_NE(item, nullptr);
    names << item->value().toString();
    EXPECT_EQ(item->isEnabled(), item->value().toString() != "Auto") << item->value().toString().toStdString();
  }
  qDeleteAll(entries);
  EXPECT_EQ(names, QStringList({"Auto", "1:1", "4:5", "16:9", "9:16", "2:1", "3:2", "5:4", "21:9", "4:3"}));

  menu->select(QStringLiteral("1:1"));
  // A reference into the clip list: the checks after 16:9 read through it again, so no clip may be
  // added or removed in between.
  const ClipModel& first = page->editor().clipsManager.at(0);
  // A square in 1920 by 1080 takes the full height, 1080, and is centred: (1920 - 1080) / 2 = 420
  // from the left. The 16:9 chosen next fits the picture exactly and brings the whole frame back.
  EXPECT_EQ(first.cropSize, QSizeF(1080, 1080));
  EXPECT_EQ(first.cropOffset, QPointF(420, 0));
  page->navBar()->ratioMenu()->select(QStringLiteral("16:9"));
  EXPECT_EQ(page->editor().aspectRatioName, "16:9");
  EXPECT_DOUBLE_EQ(page->editor().aspectRatio, 16.0 / 9.0);
  EXPECT_EQ(first.cropSize, QSizeF(1920, 1080));
  EXPECT_EQ(first.cropOffset, QPointF(0, 0));
  EXPECT_FALSE(page->editor().clipsManager.at(1).cropSize.has_value()) << "other clips keep theirs";
  EXPECT_EQ(page->navBar()->ratioMenu()->faceText(), "16:9");

  // Auto is refused on both ways in, the menu's select() and the bar's chooseRatio(), not only by
  // its disabled entry.
  page->navBar()->ratioMenu()->select(QStringLiteral("Auto"));
  page->navBar()->chooseRatio(QStringLiteral("Auto"));
  EXPECT_EQ(page->editor().aspectRatioName, "16:9");
}

TEST_F(EditorPageTest, AFileWhosePlayerKnowsNoPictureSizeYetTakesTheProbedOne) {
  // Set before the first file is added, because the fake takes its open size when the player is
  // made. QSize() is invalid, so 1920 by 1080 can only come from the probe.
  playerSize = QSize();
  VideoEditor* page = show();
  awaitTask(page->editor().addFile(kPageClipA));
  ASSERT_EQ(page->editor().clipsManager.size(), 1);
  EXPECT_EQ(page->editor().clipsManager.at(0).size, QSizeF(1920, 1080));
  page->navBar()->chooseRatio(QStringLiteral("1:1"));
  EXPECT_EQ(page->editor().clipsManager.at(0).cropSize, QSizeF(1080, 1080));
}

TEST_F(EditorPageTest, TheLockTogglesWithItsTooltip) {
  VideoEditor* page = show();
  HoverIconButton* lock = page->navBar()->lockButton();
  EXPECT_EQ(lock->toolTip(), "Free Aspect Ratio");
  QTest::mouseClick(lock, Qt::LeftButton);
  EXPECT_TRUE(page->editor().lockAspectRatio);
  EXPECT_EQ(lock->toolTip(), "Lock Aspect Ratio");
  QTest::mouseClick(lock, Qt::LeftButton);
  EXPECT_FALSE(page->editor().lockAspectRatio);
  EXPECT_EQ(lock->toolTip(), "Free Aspect Ratio");
}

TEST_F(EditorPageTest, DroppedFoldersAddTheirFilesOneAfterTheOtherInTheDropTargetsOrder) {
  const QString root = folder("drop");
  // The files are empty; their details come from `known`, so only their paths matter here.
  // notes.txt gets no entry there and must not become a clip.
  for (const char* name : {"clips/a.mp4", "clips/sub/b.mp4", "clips/sub/deeper/c.mp4", "clips/notes.txt", "x.mp4"}) {
    const QString path = root + "/" + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // Later files answer sooner: adding them side by side would mix the order up.
  int delay = 80;
  for (const char* name : {"clips/a.mp4", "clips/sub/b.mp4", "clips/sub/deeper/c.mp4", "x.mp4"}) {
    const QString path = root + "/" + name;
    known[path] = fakeInfo(path, QSize(640, 360), 1, "2.000");
    delays[path] = delay;
    delay -= 20;
  }
  VideoEditor* page = show();
  // The expected order is read from handleDroppedItems() rather than written out, so the test does
  // not depend on how the folders are walked; paths without a probe entry are left out.
  const QStringList listed = awaitTask(handleDroppedItems({root + "/clips", root + "/x.mp4"}));
  QStringList expected;
  for (const QString& path : listed) {
    if (known.count(path)) expected << path;
  }
  ASSERT_EQ(expected.size(), 4);

  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(root + "/clips"), QUrl::fromLocalFile(root + "/x.mp4")});
  QDragEnterEvent enter(QPoint(500, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page->content(), &enter);
  EXPECT_TRUE(page->content()->isDragging());
  QDropEvent drop(QPointF(500, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page->content(), &drop);
  ASSERT_TRUE(waitUntil([&] { return page->editor().clipsManager.size() == 4 && !page->isAddingFiles(); }))
      << page->editor().clipsManager.size() << " " << expected.join(",").toStdString();
  QStringList order;
  for (const ClipModel& clip : page->editor().clipsManager.clips()) order << clip.videoFilePath;
  EXPECT_EQ(order, expected);

  QMimeData again;
  again.setUrls({QUrl::fromLocalFile(root + "/x.mp4")});
  QDragEnterEvent enterAgain(QPoint(500, 300), Qt::CopyAction, &again, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page->content(), &enterAgain);
  QDropEvent second(QPointF(500, 300), Qt::CopyAction, &again, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page->content(), &second);
  EXPECT_TRUE(waitUntil([&] { return !page->isAddingFiles() && page->editor().clipsManager.size() == 4; }));
  EXPECT_EQ(page->editor().clipsManager.size(), 4);
}

// Keys go to the holder directly, so this is about what each key does and not about focus.
// Stepping repeats while a key is held; play, cut and delete take a first press only.
TEST_F(EditorPageTest, HeldKeysStepButDoNotTogglePlayAndBothDeleteKeysDelete) {
  VideoEditor* page = show();
  awaitTask(page->editor().addFile(kPageClipA));
  awaitTask(page->editor().addFile(kPageClipB));
  QWidget* holder = page->shortcutHolder();
  key(holder, Qt::Key_Right);
  key(holder, Qt::Key_Right, true);
  key(holder, Qt::Key_Right, true);
  // Three frames on at 30 frames a second, then one back.
  EXPECT_TRUE(waitUntil([&] { return page->editor().currentPosition == 100ms; }))
      << page->editor().currentPosition.count();
  // Repeats step too. At 30 frames a second frame 3 starts at 3 * 1000 / 30 = 100 ms, and one back
  // is frame 2 at 66.67, cut to 66 ms.
  key(holder, Qt::Key_Left, true);
  EXPECT_TRUE(waitUntil([&] { return page->editor().currentPosition == 66ms; }));

  key(holder, Qt::Key_Space);
  EXPECT_TRUE(page->editor().isPlaying);
  key(holder, Qt::Key_Space, true);
  key(holder, Qt::Key_Space, true);
  EXPECT_TRUE(page->editor().isPlaying) << "a held Space toggles once";
  key(holder, Qt::Key_Space);
  EXPECT_FALSE(page->editor().isPlaying);

  key(holder, Qt::Key_M);
  EXPECT_EQ(page->editor().markers.size(), 1u);

  // 3 s lies inside the first clip, so the cut gives two parts plus the second file, three clips,
  // and the part starting at the playhead, index 1, becomes current.
  awaitTask(page->editor().seek(3s));
  key(holder, Qt::Key_B, false, Qt::ControlModifier);
  ASSERT_EQ(page->editor().clipsManager.size(), 3) << "Ctrl+B cuts at the playhead";
  EXPECT_EQ(page->editor().currentIndex, 1);
  key(holder, Qt::Key_Right, false, Qt::ControlModifier);
  EXPECT_TRUE(waitUntil([&] { return page->editor().currentIndex == 2; }));
  // A repeat this time: jumping between clips goes on while the keys are held, unlike the cut
  // below.
  key(holder, Qt::Key_Left, true, Qt::ControlModifier);
  EXPECT_TRUE(waitUntil([&] { return page->editor().currentIndex == 1; }));
  key(holder, Qt::Key_B, true, Qt::ControlModifier);
  EXPECT_EQ(page->editor().clipsManager.size(), 3) << "a held Ctrl+B cuts once";

  // The three clips go down one per fresh press: Backspace to two, Delete to one, the held Delete
  // changes nothing, and the last press empties the list.
  key(holder, Qt::Key_Backspace);
  ASSERT_TRUE(waitUntil([&] { return page->editor().clipsManager.size() == 2; }));
  key(holder, Qt::Key_Delete);
  ASSERT_TRUE(waitUntil([&] { return page->editor().clipsManager.size() == 1; }));
  key(holder, Qt::Key_Delete, true);  // held: once only
  test_support::settle();  // a second delete would have run by now
  EXPECT_EQ(page->editor().clipsManager.size(), 1);
  key(holder, Qt::Key_Delete);
  EXPECT_TRUE(waitUntil([&] { return page->editor().clipsManager.isEmpty(); }));
}

// The keys go to whatever widget has the focus, not to a fixed one, so the test follows what a
// user's typing would reach: the shortcuts first, then the dialog's field, then a field on the
// page.
TEST_F(EditorPageTest, KeysGoToAFocusedTextFieldAndNotToTheShortcuts) {
  VideoEditor* page = show();
  awaitTask(page->editor().addFile(kPageClipA));
  ASSERT_TRUE(waitUntil([&] { return page->shortcutHolder()->hasFocus(); }));
  key(QApplication::focusWidget(), Qt::Key_M);
  EXPECT_EQ(page->editor().markers.size(), 1u) << "the shortcuts work while the page holds the focus";

  page->openExportDialog();
  MyTextField* field = page->exportDialog()->fileNameField();
  field->editor()->setFocus();
  ASSERT_TRUE(waitUntil([&] { return field->editor()->hasFocus(); }));
  // The cursor goes to the end so that the typed text is appended: "untitled playground" plus "m"
  // plus a space. The line edit inserts the event's text, which is why key() is given one besides
  // the code.
  field->editor()->setCursorPosition(field->editor()->text().size());
  for (auto [code, text] : {std::pair{Qt::Key_M, "m"}, std::pair{Qt::Key_Space, " "}}) {
    key(QApplication::focusWidget(), code, false, Qt::NoModifier, text);
  }
  EXPECT_EQ(field->editor()->text(), "untitled playgroundm ");
  key(QApplication::focusWidget(), Qt::Key_Backspace);
  EXPECT_EQ(field->editor()->text(), "untitled playgroundm");
  EXPECT_EQ(page->editor().markers.size(), 1u);
  EXPECT_FALSE(page->editor().isPlaying);
  EXPECT_EQ(page->editor().clipsManager.size(), 1);

  // The state asks for the focus back while the dialog holds it: the dialog keeps it.
  page->editor().focus();
  EXPECT_TRUE(field->editor()->hasFocus());

  // A field on the page itself (a clip's start or end) gives it back when the state asks.
  QTest::keyClick(field->editor(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return page->exportDialog() == nullptr; }));
  auto* pageField = new MyTextField("00:00", {}, std::nullopt, page->content()->child());
  pageField->show();
  pageField->editor()->setFocus();
  ASSERT_TRUE(waitUntil([&] { return pageField->editor()->hasFocus(); }));
  key(QApplication::focusWidget(), Qt::Key_M, false, Qt::NoModifier, "m");
  EXPECT_EQ(page->editor().markers.size(), 1u);
  // Checked without waiting: focus() has to move the focus before it returns.
  page->editor().focus();
  EXPECT_TRUE(page->shortcutHolder()->hasFocus());
}

TEST_F(EditorPageTest, TheDialogClosesOnAPressOutsideItsAreaAndKeepsWhatWasCommitted) {
  VideoEditor* page = show();
  awaitTask(page->editor().addFile(kPageClipA));
  page->openExportDialog();
  QPointer<ConfirmDialog> dialog(page->exportDialog());
  OverlayLayer* layer = OverlayLayer::enclosing(dialog);
  ASSERT_NE(layer, nullptr);
  MyTextField* field = dialog->fileNameField();
  field->editor()->setText("my cut");
  QTest::keyClick(field->editor(), Qt::Key_Return);
  EXPECT_EQ(page->editor().fileName, "my cut");

  // Inside the 400 by 500 area but beside the dialog's card.
  const QRect card = dialog->geometry().translated(dialog->parentWidget()->pos());
  // In a 1000 by 730 window the centred 400 by 500 area spans x 300 to 700 and y 115 to 615: (320,
  // 130) is inside it and (100, 100) outside, so only the second press closes the layer.
  const QPoint beside(320, 130);
  ASSERT_FALSE(card.contains(beside));
  QTest::mousePress(layer, Qt::LeftButton, {}, beside);
  EXPECT_FALSE(layer->isClosed());
  QTest::mousePress(layer, Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_TRUE(layer->isClosed());
  EXPECT_EQ(page->editor().fileName, "my cut");

  // The area follows the real window: in a larger one it lies about that window's centre.
  window->resize(1200, 800);
  page->openExportDialog();
  OverlayLayer* larger = OverlayLayer::enclosing(page->exportDialog());
  // The layer must have taken the window's new size first, or the presses would be measured
  // against the old area.
  ASSERT_TRUE(waitUntil([&] { return larger->size() == QSize(1200, 800); }));
  // Centred in 1200 by 800 the area spans x 400 to 800 and y 150 to 650. (750, 160) is now inside,
  // and (350, 400), inside the old one, is now outside, so a stale area fails both checks.
  QTest::mousePress(larger, Qt::LeftButton, {}, QPoint(750, 160));  // outside the 1000 by 730 one
  EXPECT_FALSE(larger->isClosed());
  QTest::mousePress(larger, Qt::LeftButton, {}, QPoint(350, 400));
  EXPECT_TRUE(larger->isClosed());
  window->resize(1000, 730);

  // A name that would leave the output folder is not taken.
  page->openExportDialog();
  MyTextField* again = page->exportDialog()->fileNameField();
  EXPECT_EQ(again->editor()->text(), "my cut");
  // The refused name leaves the state alone, and the field goes back to the last committed one.
  again->editor()->setText("../elsewhere");
  QTest::keyClick(again->editor(), Qt::Key_Return);
  EXPECT_EQ(page->editor().fileName, "my cut");
  EXPECT_EQ(again->editor()->text(), "my cut");

  awaitTask(page->close());
  const QList<VideoEditorOptions> rows = editor_test::storedPlaygrounds();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.first().fileName, "my cut");
}

TEST_F(EditorPageTest, ThePaddingChooserWritesBlurAndParsedColours) {
  VideoEditor* page = show();
  page->openExportDialog();
  MyColorPicker* chooser = page->exportDialog()->colorChooser();
  EXPECT_EQ(chooser->swatchText(), "");
  chooser->choose(QStringLiteral("blur"));
  EXPECT_EQ(page->editor().paddingColor, "blur");
  EXPECT_EQ(chooser->swatchText(), "Blur");

  chooser->choose(QStringLiteral("Solid"));
  ASSERT_TRUE(chooser->isPanelOpen());
  MyTextField* hex = chooser->panel()->hexField();
  // Three digits are shorthand with each one doubled: f, 8, 0 gives FF, 88, 00, stored in capitals
  // with a leading #.
  hex->editor()->setText(QStringLiteral("f80"));
  QTest::keyClick(hex->editor(), Qt::Key_Return);
  EXPECT_EQ(page->editor().paddingColor, "#FF8800");
  EXPECT_EQ(chooser->swatchText(), "");
  EXPECT_FALSE(chooser->isPanelOpen()) << "Enter applies the code and closes the panel";

  // A text that is no colour code applies nothing: the last good colour stays.
  chooser->choose(QStringLiteral("Solid"));
  ASSERT_TRUE(chooser->isPanelOpen());
  hex = chooser->panel()->hexField();
  hex->editor()->setText(QStringLiteral("zz"));
  QTest::keyClick(hex->editor(), Qt::Key_Return);
  EXPECT_EQ(page->editor().paddingColor, "#FF8800");
  // The test does not settle whether the panel stays open after a refused code; it is brought back
  // only if closed, because choosing Solid with it open would hide it.
  if (!chooser->isPanelOpen()) chooser->choose(QStringLiteral("Solid"));
  ASSERT_TRUE(chooser->isPanelOpen());
  // The expected place is worked out from the swatch's corner in window coordinates, since the
  // panel lies in the window and not in the dialog.
  EXPECT_EQ(chooser->panel()->pos(), MyColorPicker::panelPosition(chooser->swatch()->mapTo(window.get(), QPoint(0, 0)),
                                                                  chooser->swatch()->size(), window->size(),
                                                                  MyColorPicker::Placement::underSwatch));
  chooser->choose(QStringLiteral("Solid"));
  EXPECT_FALSE(chooser->isPanelOpen()) << "\"Solid color\" again hides it";
  chooser->choose(QStringLiteral("Solid"));
  ASSERT_TRUE(chooser->isPanelOpen());
  // This point lies beside the dialog's card but within its area, so the press shuts the panel and
  // leaves the dialog open for the checks that follow.
  QTest::mousePress(OverlayLayer::enclosing(page->exportDialog()), Qt::LeftButton, {}, QPoint(320, 130));
  EXPECT_FALSE(chooser->isPanelOpen()) << "a press outside hides it";
  chooser->choose(QStringLiteral("Solid"));
  ASSERT_TRUE(chooser->isPanelOpen());
  QTest::keyClick(chooser->panel()->picker()->area(), Qt::Key_Escape);
  EXPECT_FALSE(chooser->isPanelOpen()) << "Escape closes the panel";
  EXPECT_FALSE(OverlayLayer::enclosing(page->exportDialog())->isClosed()) << "and only the panel";
  // Closing the dialog takes an open panel with it.
  chooser->choose(QStringLiteral("Solid"));
  ASSERT_TRUE(chooser->isPanelOpen());
  OverlayLayer::enclosing(page->exportDialog())->close();
  EXPECT_TRUE(waitUntil([&] { return ColorPanel::openIn(window.get()) == nullptr; }));
}

TEST_F(EditorPageTest, TheRegisteredFactoryMakesThisPage) {
  // Clears the factory first, so that isAvailable() can only be true through
  // registerVideoEditor().
  PlaygroundEditorOpener::setFactory({});
  registerVideoEditor();
  ASSERT_TRUE(PlaygroundEditorOpener::isAvailable());
  auto provider = std::make_unique<VideoEditorProvider>(std::nullopt, services());
  // create() hands back a plain widget, which the test owns; the cast checks which type was made.
  std::unique_ptr<QWidget> page(PlaygroundEditorOpener::create(std::move(provider), {}, {}));
  EXPECT_NE(dynamic_cast<VideoEditor*>(page.get()), nullptr);
}

}  // namespace
