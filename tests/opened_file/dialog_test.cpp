// The dialog as shown over the home window: loading, each kind's upper section and tool rows,
// the rows' panels and "Start", the trim range row, the error text, and the frame that a click
// on the dimmed area closes, also while the file still loads.

#include <chrono>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "engine/engine_test_host.h"
#include "models/output_file.h"
#include "opened_file/opened_file_support.h"
#include "screens/home/opened_file_presenter.h"
#include "screens/image/register_image_tools.h"
#include "screens/opened_file/accordion.h"
#include "screens/opened_file/opened_file_dialog.h"
#include "screens/opened_file/register_opened_file.h"
#include "screens/trim/register_trim_editors.h"
#include "screens/video/video_compressor_in_options.h"
#include "screens/video/video_converter_in_options.h"
#include "support/fake_tools.h"
#include "support/media_fixtures.h"
#include "support/wait.h"
#include "support/window_input.h"
#include "widgets/accent_line_edit.h"
#include "widgets/activity_indicator.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/dialog_box.h"
#include "widgets/editor_registry.h"
#include "widgets/hover_icon_button.h"
#include "widgets/input_file_tile.h"
#include "widgets/input_tile_parts.h"
#include "widgets/numeric_text_field.h"
#include "widgets/overlay_layer.h"
#include "widgets/text_label.h"
#include "widgets/toggle_switch.h"
#include "widgets/trim_opener.h"

namespace {

using namespace std::chrono_literals;
using namespace opened_file_test;
using FileType = OpenedFileDialogState::FileType;

// In the order shown, so comparing with a whole list checks the order and the number of rows as
// well as their titles.
QStringList rowTitles(const OpenedFileDialog& dialog) {
  QStringList titles;
  for (Accordion* row : dialog.toolRows()) titles << row->title();
  return titles;
}

class OpenedFileDialogTest : public OpenedFileTest {
 protected:
  // The host is given a bare pointer to the provider, so the provider is made first.
  void SetUp() override {
    OpenedFileTest::SetUp();
    provider = makeProvider();
    host = std::make_unique<Host>(provider.get());
  }
  // The reverse of SetUp: the host goes while the provider it points to still exists.
  void TearDown() override {
    host.reset();
    provider.reset();
    OpenedFileTest::TearDown();
  }

  // The dialog for `path` over the host window, once loaded.
  OpenedFileDialog* showLoaded(const QString& path) {
    // Failures here are EXPECTs, since an ASSERT can only be used in a function that returns
    // nothing. The caller has to check the answer for null.
    OpenedFileDialog* dialog = showOpenedFileDialog(host->area(), path);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return nullptr;
    // The waits run the event loop, in which the dialog could be deleted. A null guard ends both
    // waits early, and the caller gets null rather than a dangling pointer.
    const QPointer<OpenedFileDialog> guard(dialog);
    EXPECT_TRUE(waitUntil([&] { return !guard || !guard->state().isLoading; }));
    EXPECT_TRUE(waitUntil([&] {
      const OverlayLayer* layer = guard ? OverlayLayer::enclosing(guard) : nullptr;
      return !layer || !layer->isAnimating();
    }));  // the frame's entrance
    return guard.data();
  }

  // Declared before the host, so that even without TearDown the members would be destroyed in the
  // right order, host first.
  std::unique_ptr<TaskProvider> provider;
  std::unique_ptr<Host> host;
};

TEST_F(OpenedFileDialogTest, AVideoShowsItsTileTrimChipAndSevenToolRows) {
  // From here a started task is noted in calls, where the test reads which tool it came from.
  useRecordingTools(*provider);
  const QString path = fixtures::videoWithTone(folder("media"), "clip.MOV", 2.0);
  // Opened without showLoaded, because the loading indicator has to be seen before the load ends.
  OpenedFileDialog* dialog = showOpenedFileDialog(host->area(), path);
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dialog->loadingIndicator(), nullptr);
  // The dialog has its full size while loading, so the content's arrival is not what gives it its
  // size.
  EXPECT_EQ(dialog->size(), QSize(400, 570));
  ASSERT_TRUE(waitUntil([&] { return !dialog->state().isLoading; }));
  EXPECT_EQ(dialog->loadingIndicator(), nullptr);
  ASSERT_NE(dialog->tile(), nullptr);
  auto* tile = qobject_cast<InputFileTile*>(dialog->tile());
  ASSERT_NE(tile, nullptr);
  // View-only: no checkbox, no remove, no start, no options strip.
  EXPECT_EQ(tile->checkbox(), nullptr);
  EXPECT_EQ(tile->removeButton(), nullptr);
  EXPECT_EQ(tile->startButton(), nullptr);
  EXPECT_EQ(tile->stripRow(), nullptr);
  EXPECT_EQ(tile->nameText()->text(), "clip.MOV");
  ASSERT_NE(dialog->chip(), nullptr);
  EXPECT_EQ(dialog->chip()->label(), "Trim");
  EXPECT_EQ(dialog->trimText(), nullptr);
  EXPECT_EQ(dialog->toolsHeading()->label(), "VIDEO TOOL(S)");
  EXPECT_EQ(rowTitles(*dialog), QStringList({"Compressor", "Converter", "Resizer", "Flip / Rotate", "Change speed",
                                             "GIF maker", "Audio extractor"}));
  for (Accordion* row : dialog->toolRows()) EXPECT_FALSE(row->isOpen());

  // Two rows open at once, each on its own; "Start" queues with the row's tool.
  Accordion* compressor = dialog->toolRow("Compressor");
  Accordion* extractor = dialog->toolRow("Audio extractor");
  click(compressor->titleLine());
  click(extractor->titleLine());
  EXPECT_TRUE(compressor->isOpen());
  EXPECT_TRUE(extractor->isOpen());
  EXPECT_FALSE(dialog->toolRow("Converter")->isOpen());
  EXPECT_NE(qobject_cast<VideoCompressorInOptions*>(compressor->child()), nullptr);
  // The rows are started in the opposite order to that in which they were opened. The calls must
  // follow the clicks, which shows that each button starts its own row's tool.
  click(extractor->startButton());
  click(compressor->startButton());
  ASSERT_TRUE(waitForCalls(2));
  EXPECT_EQ((*calls)[0].from, TaskFrom::audioExtractor);
  EXPECT_EQ((*calls)[1].from, TaskFrom::videoCompressor);
  // The dialog and its rows stay as they were.
  EXPECT_TRUE(compressor->isOpen());
  // Closing a row also takes its panel away: child() is null afterwards, so a pointer to the panel
  // must not be kept across a close.
  click(compressor->titleLine());
  EXPECT_FALSE(compressor->isOpen());
  EXPECT_EQ(compressor->child(), nullptr);
}

TEST_F(OpenedFileDialogTest, TheTrimRowShowsTheRangeAndItsClearButtonClearsIt) {
  useRecordingTools(*provider);
  OpenedFileDialog* dialog = showLoaded(fixtures::videoWithTone(folder("media"), "clip.mp4", 2.0));
  ASSERT_NE(dialog, nullptr);
  // Set straight on the state, with no rebuild asked for and no wait: the dialog has to follow the
  // change at once.
  dialog->state().setTrim(1s, 2s);
  ASSERT_NE(dialog->trimText(), nullptr);
  EXPECT_EQ(dialog->trimText()->label(), "  00:01 - 00:02");
  ASSERT_NE(dialog->clearTrimButton(), nullptr);
  click(dialog->toolRow("Converter")->titleLine());
  click(dialog->toolRow("Converter")->startButton());
  ASSERT_TRUE(waitForCalls(1));
  // The range reaches the tool through the options of the queued video, where an end of two
  // seconds is expected.
  EXPECT_EQ((*calls)[0].videos.front().converterOptions.end, std::chrono::microseconds(2s));

  click(dialog->clearTrimButton());
  EXPECT_FALSE(dialog->state().hasTrim());
  // The state is cleared by the time the click returns, but the text may go a little later, so
  // only the text is waited for.
  EXPECT_TRUE(waitUntil([&] { return dialog->trimText() == nullptr; }));
  // The row is still open from before. Its next start must carry no end at all, rather than the
  // old one or the file's full length.
  click(dialog->toolRow("Converter")->startButton());
  ASSERT_TRUE(waitForCalls(2));
  EXPECT_FALSE((*calls)[1].videos.front().converterOptions.end.has_value());
}

// What the dialog asked of a stand-in trim editor.
struct TrimRequest {
  QString title;
  QString path;
  std::chrono::microseconds fileDuration{0};
  // The end stands before the start, as in the factory's arguments. Both have the same type, so a
  // swap here would compile and go unnoticed until the values are compared.
  std::chrono::microseconds end{0};
  std::chrono::microseconds start{0};
  // Kept so that the test can play the editor's Done itself, at the moment it chooses.
  VideoTrimOpener::OnTrimmed onTrimmed;
  // Turns null when the page is deleted, which the test takes as the sign that the editor has
  // closed.
  QPointer<QWidget> page;
};

// Puts the real trim editors back whatever the test did.
struct RealTrimEditorsAfterwards {
  ~RealTrimEditorsAfterwards() { registerTrimEditors(); }
};

TEST_F(OpenedFileDialogTest, TheTrimChipOpensTheEditorFromThePresentRangeAndItsDoneSetsTheRange) {
  RealTrimEditorsAfterwards restore;
  std::vector<TrimRequest> requests;
  VideoTrimOpener::setFactory([&](const QString& title, const QString& path, const std::optional<QString>&,
                                  std::chrono::microseconds fileDuration, std::chrono::microseconds end,
                                  std::chrono::microseconds start, VideoTrimOpener::OnTrimmed onTrimmed) {
    // Made without a parent: the dialog's side has to place it in an overlay layer, and the wait
    // below checks that it did.
    auto* page = new QWidget;
    requests.push_back({title, path, fileDuration, end, start, std::move(onTrimmed), page});
    return page;
  });
  EngineTestHost engine(host->window());
  const QString path = fixtures::videoWithTone(folder("media"), "clip.mp4", 2.0);
  OpenedFileDialog* dialog = showLoaded(path);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->chip()->isEnabled());

  click(dialog->chip());
  // The size is checked first, so requests[0] is not read before the factory has run.
  ASSERT_TRUE(waitUntil([&] { return requests.size() == 1 && OverlayLayer::enclosing(requests[0].page); }));
  EXPECT_EQ(requests[0].title, "Trim video");
  EXPECT_EQ(requests[0].path, path);
  // No range yet: the whole file.
  EXPECT_EQ(requests[0].start, std::chrono::microseconds(0));
  EXPECT_EQ(requests[0].end, dialog->state().fileDuration());
  EXPECT_EQ(requests[0].fileDuration, dialog->state().fileDuration());

  // Plays the editor's Done with both ends on a half second, so the rounding of the text shows:
  // 500 ms is written as 00:01 and 1500 ms as 00:02. The state keeps the exact values.
  requests[0].onTrimmed(TrimRange::Range{500ms, 1500ms});
  // The editor is out of sight at once, before the window's animated resize.
  EXPECT_TRUE(!requests[0].page || !requests[0].page->isVisible());
  ASSERT_TRUE(waitUntil([&] { return !requests[0].page; }));
  EXPECT_TRUE(waitUntil([&] { return host->window()->size() == QSize(810, 620); })) << "the normal size again";
  ASSERT_TRUE(dialog->state().hasTrim());
  EXPECT_EQ(*dialog->state().trimStart, std::chrono::microseconds(500ms));
  ASSERT_NE(dialog->trimText(), nullptr);
  // Each time to the nearest second, as the trim editor's footer writes the same range.
  EXPECT_EQ(dialog->trimText()->label(), "  00:01 - 00:02");

  // Opened again, the editor starts from the present range.
  click(dialog->chip());
  ASSERT_TRUE(waitUntil([&] { return requests.size() == 2 && OverlayLayer::enclosing(requests[1].page); }));
  // The exact 500 ms, not the rounded second of the text, must come back to the editor.
  EXPECT_EQ(requests[1].start, std::chrono::microseconds(500ms));
  EXPECT_EQ(requests[1].end, std::chrono::microseconds(1500ms));
  // Leaving it any other way changes nothing.
  closeDialog(requests[1].page);
  // Closed without a call to onTrimmed, so once the page has gone the old end must still be in the
  // state.
  ASSERT_TRUE(waitUntil([&] { return !requests[1].page; }));
  EXPECT_EQ(*dialog->state().trimEnd, std::chrono::microseconds(1500ms));

  // Done on the whole file clears the range.
  click(dialog->chip());
  ASSERT_TRUE(waitUntil([&] { return requests.size() == 3 && OverlayLayer::enclosing(requests[2].page); }));
  // No range stands for the whole file: the state drops the old range and the text goes with it.
  requests[2].onTrimmed(std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return !requests[2].page; }));
  EXPECT_FALSE(dialog->state().hasTrim());
  EXPECT_EQ(dialog->trimText(), nullptr);
}

TEST_F(OpenedFileDialogTest, AnEditInAPanelShowsAtOnce) {
  OpenedFileDialog* dialog = showLoaded(fixtures::videoWithTone(folder("media"), "clip.mp4", 1.0));
  ASSERT_NE(dialog, nullptr);
  Accordion* converter = dialog->toolRow("Converter");
  click(converter->titleLine());
  // Guarded, because a rebuilt panel would delete this one. The pointer would then be null and the
  // comparison below would fail.
  QPointer<QWidget> before = converter->child();
  ASSERT_NE(qobject_cast<VideoConverterInOptions*>(before.data()), nullptr);
  auto* remove = before->findChild<DeleteOriginalFileSwitch*>();
  ASSERT_NE(remove, nullptr);
  click(remove->toggle());
  // The edit lands in the record of the dialog's own file, and the click has already written it.
  EXPECT_EQ(dialog->state().inputVideo->converterOptions.deleteOriginalFile, true);
  // One turn of the event loop, so that a rebuild or a deletion queued by the click would happen
  // before the panels are compared.
  QTest::qWait(0);
  EXPECT_EQ(converter->child(), before.data()) << "the panel follows its options: no new panel";
  ASSERT_NE(converter->child(), nullptr);
  // Searched for again from the panel now shown. Looking at the earlier switch alone would not
  // tell whether it is still the one on screen.
  auto* shown = converter->child()->findChild<DeleteOriginalFileSwitch*>();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown, remove) << "the switch shows the edit: nothing is built anew";
  EXPECT_TRUE(shown->toggle()->value());
  // The tool's own default is untouched: the edit is this file's.
  EXPECT_TRUE(provider->inputVideos.empty() || provider->inputVideos.begin()->second.isEmpty());
}

// A width typed into a row's panel, then "Start" clicked once straight from the field, through the
// window's own input: the first click queues the file with the width typed, and the field keeps it.
TEST_F(OpenedFileDialogTest, StartClickedStraightFromAFieldQueuesTheNumberTyped) {
  OpenedFileDialog* dialog = showLoaded(fixtures::videoWithTone(folder("media"), "clip.mp4", 1.0));
  ASSERT_NE(dialog, nullptr);
  QWidget* top = host->window();
  top->activateWindow();
  // A widget gets the keyboard focus only in the active window, so without this the wait for the
  // field's focus could not succeed.
  ASSERT_TRUE(QTest::qWaitForWindowActive(top));
  Accordion* resizer = dialog->toolRow("Resizer");
  ASSERT_TRUE(test_support::clickThrough(resizer->titleLine()));
  // The panel appears after the click on the title, and its field can be clicked only once it is
  // visible.
  ASSERT_TRUE(waitUntil([&] { return resizer->child() && resizer->child()->isVisible(); }));
  auto* width = resizer->child()->findChild<NumericTextField*>("widthField");
  ASSERT_NE(width, nullptr);
  ASSERT_TRUE(test_support::clickThrough(width->editor()));
  // The digits go to whichever widget has the focus, so they are typed only once the field has it.
  ASSERT_TRUE(waitUntil([&] { return width->editor()->hasFocus(); }));
  test_support::typeThrough(top, QStringLiteral("420"));
  // No Enter or Tab comes between: the field still has the focus, and the number typed must reach
  // the options before the start reads them.
  ASSERT_TRUE(test_support::clickThrough(resizer->startButton()));
  ASSERT_TRUE(waitUntil([&] { return !provider->outputs.isEmpty(); })) << "the first click starts";
  // The shared pointer is copied out of the temporary list that values() returns, so the output
  // stays alive for the checks below.
  const std::shared_ptr<OutputFile> queued = provider->outputs.values().constFirst();
  ASSERT_TRUE(queued->videoReSizerOptions.has_value());
  EXPECT_EQ(queued->videoReSizerOptions->width, 420);
  // The panel and field are looked up anew, so the check is of what the row shows after the start,
  // whether or not it was rebuilt.
  ASSERT_NE(resizer->child(), nullptr);
  auto* shown = resizer->child()->findChild<NumericTextField*>("widthField");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text(), "420");
}

TEST_F(OpenedFileDialogTest, PicturesShowTheEditChipAndSummary) {
  const QString dir = folder("media");
  OpenedFileDialog* photo = showLoaded(fixtures::stillImage(dir, "photo.png", QSize(60, 40)));
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(rowTitles(*photo), QStringList({"Converter", "Compressor", "Resizer"}));
  EXPECT_EQ(photo->toolsHeading()->label(), "IMAGE TOOL(S)");
  ASSERT_NE(photo->chip(), nullptr);
  EXPECT_EQ(photo->chip()->label(), "Edit");
  ASSERT_NE(photo->editSummary(), nullptr);
  // Without edits the summary is there but empty, unlike the trim text, which is null when there
  // is no range.
  EXPECT_EQ(photo->editSummary()->label(), "");
  // What the image editor writes shows once it calls back.
  ImageEditorOptions& edits = photo->state().inputImage->editorOptions;
  // Flips set to false must not count as an edit: the summary below names the crop and the
  // rotation but no flip.
  edits.flipX = false;
  edits.flipY = false;
  edits.rotateAngle = 90;
  edits.cropX = 1;
  edits.cropY = 1;
  edits.cropWidth = 20;
  edits.cropHeight = 20;
  // Writing to the record does not by itself change what is shown; the rebuild reads it again.
  photo->rebuild();
  EXPECT_EQ(photo->editSummary()->label(), "APPLIED: CROP, ROTATE");

  // Opened over the first dialog, which stays open in the same window. A GIF has its own single
  // row but the same chip and heading as a picture.
  OpenedFileDialog* gif = showLoaded(fixtures::stillImage(dir, "anim.gif", QSize(60, 40)));
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(rowTitles(*gif), QStringList({"GIF compressor"}));
  EXPECT_EQ(gif->chip()->label(), "Edit");
  EXPECT_EQ(gif->toolsHeading()->label(), "IMAGE TOOL(S)");
}

// Puts the real image editor back whatever the test did.
struct RealImageEditorAfterwards {
  ~RealImageEditorAfterwards() { registerImageEditor(); }
};

TEST_F(OpenedFileDialogTest, TheEditChipOpensTheImageEditorOnTheDialogsRecord) {
  RealImageEditorAfterwards restore;
  std::shared_ptr<InputImage> edited;
  std::function<void()> onEdited;
  QPointer<QWidget> page;
  EditorRegistry::instance().setImageEditor([&](std::shared_ptr<InputImage> image, std::function<void()> done) {
    edited = std::move(image);
    onEdited = std::move(done);
    // Held through a QPointer and made without a parent, so the wait below can tell when an
    // overlay layer has taken it in.
    page = new QWidget;
    return page.data();
  });
  EngineTestHost engine(host->window());
  OpenedFileDialog* dialog = showLoaded(fixtures::stillImage(folder("media"), "anim.gif", QSize(60, 40)));
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->state().fileType, FileType::gif);
  click(dialog->chip());
  ASSERT_TRUE(waitUntil([&] { return page && OverlayLayer::enclosing(page); }));
  // The pointers are compared, not the contents: the editor must get the dialog's own record, as
  // edits to a copy would not show in the dialog.
  EXPECT_EQ(edited, dialog->state().inputImage);
  // The editor writes the record, calls back and closes itself.
  edited->editorOptions.flipX = true;
  edited->editorOptions.flipY = false;
  // An angle of 0 is a value but not a rotation, so the summary lists the flip alone.
  edited->editorOptions.rotateAngle = 0;
  onEdited();
  closeDialog(page);
  // Read without a wait: the callback has to refresh the summary before it returns.
  EXPECT_EQ(dialog->editSummary()->label(), "APPLIED: FLIP");
}

TEST_F(OpenedFileDialogTest, AudioShowsTwoRowsAndTheTrimChip) {
  OpenedFileDialog* dialog = showLoaded(fixtures::mp3WithCover(folder("media"), "song.mp3", 2.0));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(rowTitles(*dialog), QStringList({"Converter", "Waveform video"}));
  EXPECT_EQ(dialog->toolsHeading()->label(), "AUDIO TOOL(S)");
  EXPECT_EQ(dialog->chip()->label(), "Trim");
}

TEST_F(OpenedFileDialogTest, AFileOfNoKindShowsOnlyTheHeading) {
  // A file that belongs to no kind is not a failed load. It gets no tile, chip or rows, but no
  // error text either, and the heading is the one used for images.
  const QString path = folder("media") + "/notes.txt";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("text");
  file.close();
  OpenedFileDialog* dialog = showLoaded(path);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->tile(), nullptr);
  EXPECT_EQ(dialog->chip(), nullptr);
  EXPECT_TRUE(dialog->toolRows().isEmpty());
  ASSERT_NE(dialog->toolsHeading(), nullptr);
  EXPECT_EQ(dialog->toolsHeading()->label(), "IMAGE TOOL(S)");
  EXPECT_EQ(dialog->errorText(), nullptr);
}

TEST_F(OpenedFileDialogTest, AFileThatCannotBeLoadedShowsAnErrorTextNotASpinner) {
  // The name is that of a video but the content is not, so the load itself fails, unlike the text
  // file of no kind.
  const QString path = folder("media") + "/broken.mkv";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("garbage, not a video");
  file.close();
  OpenedFileDialog* dialog = showLoaded(path);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->loadingIndicator(), nullptr);
  ASSERT_NE(dialog->errorText(), nullptr);
  // Compared with the text the state gives, so its wording can change without this test.
  EXPECT_EQ(dialog->errorText()->label(), OpenedFileDialogState::loadErrorText());
  EXPECT_TRUE(dialog->errorText()->isVisible());
  EXPECT_TRUE(dialog->toolRows().isEmpty());
  EXPECT_EQ(dialog->tile(), nullptr);
}

TEST_F(OpenedFileDialogTest, TheCardKeepsItsSizeWhileAnEditorEnlargesTheWindowAndAfter) {
  OpenedFileDialog* dialog = showLoaded(fixtures::stillImage(folder("media"), "photo.png", QSize(40, 30)));
  ASSERT_NE(dialog, nullptr);
  // The dialog sits directly in its card, so its parent gives the card to measure.
  auto* card = qobject_cast<DialogCard*>(dialog->parentWidget());
  ASSERT_NE(card, nullptr);
  // Each resize settles; the card's size must not change with either.
  host->window()->resize(900, 680);
  test_support::settle();
  // Back from the enlarged window to the normal size, the way a window goes when an editor closes.
  host->window()->resize(810, 620);
  test_support::settle();
  EXPECT_EQ(dialog->size(), QSize(400, 570));
  EXPECT_EQ(card->cardRect().size(), QSize(400, 570));
  // The whole card widget is checked here, not just the card drawn in it: it has to fit in the
  // window after shrinking too.
  EXPECT_TRUE(QRect(QPoint(0, 0), host->window()->size()).contains(card->geometry()));
}

// A press on the layer at `point` (layer coordinates).
void pressOn(QWidget* layer, QPoint point) { QTest::mouseClick(layer, Qt::LeftButton, Qt::NoModifier, point); }

TEST_F(OpenedFileDialogTest, APressOnTheDimmedAreaClosesTheDialogEvenWhileItLoads) {
  // The probe is held at a gate, so the load is surely under way when the presses come.
  const QString tools = folder("gated tools");
  // The gated ffprobe passes its work on to the real one only once the gate is open, which keeps
  // the dialog loading for as long as the test needs.
  const fake_tools::GatedTool probe = fake_tools::writeGatedTool(tools, "ffprobe", "/usr/bin/ffprobe");
  // Opened at once, so that only the probe is held back.
  fake_tools::writeGatedTool(tools, "ffmpeg", "/usr/bin/ffmpeg").open();
  putSetting("useLocalFfmpeg", tools + "/ffmpeg");
  // The old host goes before the provider it points to. The new provider is made after the setting
  // is written, so that it works with the gated tools.
  host.reset();
  provider = makeProvider();
  host = std::make_unique<Host>(provider.get());
  const QString path = fixtures::videoWithTone(folder("media"), "clip.mp4", 2.0);
  // showLoaded would not do here: it waits for the end of a load that the gate holds up.
  QPointer<OpenedFileDialog> dialog = showOpenedFileDialog(host->area(), path);
  ASSERT_TRUE(dialog);
  QPointer<OverlayLayer> layer = OverlayLayer::enclosing(dialog);
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->objectName(), "openedFileLayer");
  // Inside the card: stays.
  pressOn(layer, dialog->mapTo(layer.data(), QPoint(5, 5)));
  EXPECT_FALSE(layer->isClosed());
  // Shows that the gate really holds, as the next press must meet a dialog that is still loading.
  EXPECT_TRUE(dialog->state().isLoading);
  // Outside: goes, with its load still under way in the worker.
  pressOn(layer, QPoint(10, 10));
  // The layer may already be deleted or only marked as closed; either will do. The dialog's own
  // deletion is waited for next.
  EXPECT_TRUE(!layer || layer->isClosed());
  ASSERT_TRUE(waitUntil([&] { return !dialog; }));
  // The load's outstanding probe ends in the worker; nothing of the dialog is touched.
  probe.open();
  // One finished run means that the probe had started before the dialog closed and has now ended
  // without it.
  ASSERT_TRUE(waitUntil([&] { return probe.finishedRuns() == 1; }));
  // The worker ends with the provider once its work is done: every answer it owed has been sent
  // by then, and the loop delivers them. Nothing may come of the load's.
  provider->dispose();
  test_support::settle();
  // A late answer for a dialog that has gone must not turn into an error report.
  EXPECT_TRUE(reports->reports.empty());
  EXPECT_TRUE(OverlayLayer::layersOf(host->window()).isEmpty());
}

TEST_F(OpenedFileDialogTest, TheHomeWindowsPresenterShowsOneDialogPerFile) {
  // The presenter opens what is registered with it, while the other tests call
  // showOpenedFileDialog directly.
  registerOpenedFileDialog();
  const QString dir = folder("media");
  OpenedFilePresenter::present(host->area(), fixtures::stillImage(dir, "one.png", QSize(40, 30)));
  OpenedFilePresenter::present(host->area(), fixtures::stillImage(dir, "two.png", QSize(40, 30)));
  const QList<OverlayLayer*> layers = OverlayLayer::layersOf(host->window());
  // The second file gets a layer of its own and does not replace the first.
  ASSERT_EQ(layers.size(), 2);
  const QList<OpenedFileDialog*> dialogs = host->window()->findChildren<OpenedFileDialog*>();
  ASSERT_EQ(dialogs.size(), 2);
  EXPECT_TRUE(waitUntil([&] { return !dialogs[0]->state().isLoading && !dialogs[1]->state().isLoading; }));
  QStringList names;
  for (OpenedFileDialog* dialog : dialogs) names << QFileInfo(dialog->state().filepath).fileName();
  // Sorted, so the check does not depend on the order in which findChildren lists the dialogs.
  names.sort();
  EXPECT_EQ(names, QStringList({"one.png", "two.png"}));
}

}  // namespace
