/*
 * Builds file tiles and thumbnails straight from their parameters, shows them in a Window and
 * checks which controls, facts and texts appear. The tests play the page's part: callbacks record
 * what a click reported, and changed parameters are handed back with setParams. Where the window
 * gets a TaskProvider, a tile is rebuilt by notifying the id of its file. Viewers and editors come
 * from the process-wide EditorRegistry, so a test that swaps one in sets it again before it ends.
 */
#include <memory>

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "pages/pages_test_support.h"
#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "screens/viewers/register_viewers.h"
#include "widgets/editor_registry.h"
#include "widgets/get_edit_info.h"
#include "widgets/hover_icon_button.h"
#include "widgets/input_file_tile.h"
#include "widgets/input_tile_parts.h"
#include "widgets/squircle_checkbox.h"
#include "widgets/text_label.h"
#include "widgets/thumbnail_view.h"

namespace {

using namespace pages_test;

class TilesTest : public PagesTest {};

// Stacks the widgets from the top; the stretch at the end takes the spare height, so the children
// are not pulled apart to fill the window.
QWidget* column(std::initializer_list<QWidget*> widgets) {
  auto* w = new QWidget;
  auto* layout = new QVBoxLayout(w);
  for (QWidget* child : widgets) layout->addWidget(child);
  layout->addStretch(1);
  return w;
}

QWidget* tilesPanel() {
  auto* w = new QWidget;
  w->setObjectName("panel");
  w->setFixedHeight(40);
  return w;
}

}  // namespace

TEST_F(TilesTest, ViewOnlyGivenWithAnyValueHidesTheRowControls) {
  // The first three fields are the input, the last three say which control must then exist.
  struct Case {
    std::optional<bool> viewOnly;
    bool selectable;
    bool showStart;
    bool checkbox;
    bool handle;
    bool start;
  };
  // What counts is whether viewOnly is set, not its value: the rows with false and true expect the
  // same bare tile. With it unset, selectable picks between checkbox and drag handle, and
  // showStart alone decides the start button.
  const Case cases[] = {
      {false, true, true, false, false, false},  // as the opened-file dialog gives it
      {true, true, true, false, false, false},
      {std::nullopt, true, true, true, false, true},
      {std::nullopt, false, true, false, true, true},  // the drag handle instead of the checkbox
      {std::nullopt, true, false, true, false, false},
  };
  for (const Case& c : cases) {
    InputVideoFileTile::Params params;
    params.file = video("/m/clip.mp4");
    params.viewOnly = c.viewOnly;
    params.selectable = c.selectable;
    params.showStart = c.showStart;
    auto* tile = new InputVideoFileTile(params);
    Window window(tile, QSize(560, 120));
    EXPECT_EQ(tile->checkbox() != nullptr, c.checkbox);
    EXPECT_EQ(tile->dragHandle() != nullptr, c.handle);
    // The remove button follows has_value(), so viewOnly = false hides it as well.
    EXPECT_EQ(tile->removeButton() != nullptr, !c.viewOnly.has_value());
    EXPECT_EQ(tile->startButton() != nullptr, c.start);
    if (tile->removeButton()) {
      EXPECT_EQ(tile->removeButton()->toolTip(), "Remove file");
    }
    if (tile->startButton()) {
      EXPECT_EQ(tile->startButton()->toolTip(), "Start");
    }
  }
}

TEST_F(TilesTest, FactsFollowTheKind) {
  struct Case {
    const char* name;
    QStringList facts;
  };
  // 65.4 seconds show as 01:05, the fraction dropped; 1536 bytes are 1536 / 1024 = 1.50 KB, while
  // 1200000 bits per second are divided by 1000 to give 1200 kbps.
  const QStringList videoWith = InputFacts::video(videoInfo(65.4, 1920, 1080, 1536, 1200000));
  // 3725 seconds are 1 h, 2 min and 5 s, so the hours part appears. Width 0 gives no video stream
  // and the bit rate is unset, so both facts are left out, but a size of zero is still shown as "0
  // B".
  const QStringList videoWithoutStream = InputFacts::video(videoInfo(3725, 0, 0, 0, std::nullopt));
  // 3 << 20 is 3145728 bytes, exactly 3.00 MB, and 44100 Hz is shown in thousands as 44.1 kHz.
  const QStringList audioWith = InputFacts::audio(audioInfo(125, 3 << 20, "320000", 44100));
  const QStringList audioOdd = InputFacts::audio(audioInfo(5, 1000, "n/a", std::nullopt));
  const QStringList imageFacts = InputFacts::image(*image("/i/a.heic", 2048, 1920, 1080, "heic"));
  EXPECT_EQ(videoWith, QStringList({"01:05", "1920 x 1080", "1.50 KB", "1200 kbps"}));
  EXPECT_EQ(videoWithoutStream, QStringList({"01:02:05", "0 B"}));
  EXPECT_EQ(audioWith, QStringList({"02:05", "3.00 MB", "320 kbps", "44.1 kHz"}));
  ASSERT_EQ(audioOdd.size(), 2);  // a bit rate that is not a number and no audio stream: both left out
  EXPECT_EQ(audioOdd[0], "00:05");
  EXPECT_EQ(imageFacts, QStringList({"1920 x 1080", "2.00 KB", "HEIC"}));

  InputImageFileTile::Params params;
  params.file = image("/i/photo.png", 2048, 640, 480, "png");
  auto* tile = new InputImageFileTile(params);
  Window window(tile, QSize(560, 120));
  EXPECT_EQ(tile->facts(), QStringList({"640 x 480", "2.00 KB", "PNG"}));
}

TEST_F(TilesTest, StripAppearsByKindAndBuilders) {
  // Video: a trailing control without a panel builder: the control and "Trim", no label.
  InputVideoFileTile::Params videoParams;
  videoParams.file = video("/m/a.mp4");
  // The builder's presence is enough to bring up the strip; the plain widget it returns has no
  // content of its own.
  videoParams.trailingBuilder = [](const InputVideoFileTile::File&) { return new QWidget; };
  auto* videoTile = new InputVideoFileTile(videoParams);
  // Audio with neither builder (the metadata tool): no strip even with options set.
  InputAudioFileTile::Params audioParams;
  audioParams.file = audio("/m/a.mp3");
  audioParams.hasOptions = true;
  auto* audioTile = new InputAudioFileTile(audioParams);
  // Audio with a panel but no trailing control: no "Trim" chip.
  InputAudioFileTile::Params audioPanel = audioParams;
  // The copy keeps hasOptions = true, so the panel builder is what sets this tile apart from the
  // one without a strip.
  audioPanel.file = audio("/m/b.mp3");
  audioPanel.optionsPanelBuilder = [](const InputAudioFileTile::File&) { return tilesPanel(); };
  auto* audioPanelTile = new InputAudioFileTile(audioPanel);
  // Image without a panel builder: no strip, no "Edit".
  InputImageFileTile::Params imageParams;
  imageParams.file = image("/i/a.png");
  auto* imageTile = new InputImageFileTile(imageParams);
  Window window(column({videoTile, audioTile, audioPanelTile, imageTile}), QSize(600, 700));

  ASSERT_NE(videoTile->stripRow(), nullptr);
  ASSERT_NE(videoTile->chip(), nullptr);
  EXPECT_EQ(videoTile->chip()->label(), "Trim");
  EXPECT_EQ(videoTile->stripRow()->findChild<TextLabel*>("individualOptionsLabel"), nullptr);
  videoTile->stripRow()->toggle();  // flips the flag with nothing to show
  EXPECT_TRUE(videoTile->isExpanded());
  // The expanded flag and the panel are separate: without a panel builder the tile counts as
  // expanded and still has no panel.
  EXPECT_EQ(videoTile->optionsPanel(), nullptr);

  EXPECT_EQ(audioTile->stripRow(), nullptr);
  EXPECT_EQ(audioTile->clearLink(), nullptr);
  ASSERT_NE(audioPanelTile->stripRow(), nullptr);
  EXPECT_EQ(audioPanelTile->chip(), nullptr);
  EXPECT_EQ(imageTile->stripRow(), nullptr);
  EXPECT_EQ(imageTile->chip(), nullptr);
}

TEST_F(TilesTest, PanelOpensOnATapOfTheStripAndClearLinkCallsBack) {
  // Each callback stores the path of the file it was given, so the checks show both that it ran
  // once and for which file.
  std::vector<QString> cleared;
  std::vector<QString> trimmed;
  InputVideoFileTile::Params params;
  params.file = video("/m/a.mp4");
  params.optionsPanelBuilder = [](const InputVideoFileTile::File&) { return tilesPanel(); };
  params.onOpenTrim = [&](const InputVideoFileTile::File& f) { trimmed.push_back(f->path); };
  params.hasOptions = true;
  params.onClearOptions = [&](const InputVideoFileTile::File& f) { cleared.push_back(f->path); };
  auto* tile = new InputVideoFileTile(params);
  Window window(tile, QSize(600, 300));

  auto* label = tile->stripRow()->findChild<TextLabel*>("individualOptionsLabel");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->label(), "INDIVIDUAL OPTIONS");
  // The label's colour shows the state of the panel: plain text colour while closed, the accent
  // colour once open.
  EXPECT_EQ(label->color(), ThemeProvider::of(tile).text);
  QTest::mouseClick(label, Qt::LeftButton);  // a tap on the row outside its chips
  EXPECT_TRUE(tile->isExpanded());
  ASSERT_NE(tile->optionsPanel(), nullptr);
  // Looked up again instead of reusing the old pointer, so the check does not depend on the same
  // label widget surviving the toggle.
  label = tile->stripRow()->findChild<TextLabel*>("individualOptionsLabel");
  EXPECT_EQ(label->color(), QColor::fromRgba(kAccentColor));

  QTest::mouseClick(tile->chip(), Qt::LeftButton);
  EXPECT_EQ(trimmed, std::vector<QString>{"/m/a.mp4"});
  EXPECT_TRUE(tile->isExpanded()) << "the chip takes its own tap";

  ASSERT_NE(tile->clearLink(), nullptr);
  EXPECT_EQ(ClearOptionsLink::text(), "CLEAR INDIVIDUAL OPTIONS");
  EXPECT_EQ(tile->clearLink()->toolTip(), "This will clear changed options for this file");
  QTest::mouseClick(tile->clearLink(), Qt::LeftButton);
  EXPECT_EQ(cleared, std::vector<QString>{"/m/a.mp4"});

  // Only hasOptions changes; the link must go while the expanded state, which is not among the
  // parameters set here, stays with the tile.
  params.hasOptions = false;  // the page cleared them and rebuilt the list
  tile->setParams(params);
  EXPECT_EQ(tile->clearLink(), nullptr);
  EXPECT_TRUE(tile->isExpanded()) << "the open panel survives new parameters";
}

TEST_F(TilesTest, CheckboxReportsItsNewValue) {
  std::vector<bool> values;
  InputAudioFileTile::Params params;
  params.file = audio("/m/a.mp3");
  // The callback receives the value the click asks for. The first click on an unselected tile
  // gives true; the test then sets isSelected as a page would, and the second click gives false.
  params.onSelect = [&](bool v) { values.push_back(v); };
  auto* tile = new InputAudioFileTile(params);
  Window window(tile, QSize(600, 120));
  ASSERT_NE(tile->checkbox(), nullptr);
  EXPECT_EQ(tile->checkbox()->uncheckedColor(), withOpacity(ThemeProvider::of(tile).secondaryText, 0.6));
  QTest::mouseClick(tile->checkbox(), Qt::LeftButton);
  params.isSelected = true;
  tile->setParams(params);
  QTest::mouseClick(tile->checkbox(), Qt::LeftButton);
  EXPECT_EQ(values, std::vector<bool>({true, false}));
}

// Feeds editor results straight to getEditInfo, without a widget. The parts are listed as crop,
// flip, rotate, whichever of them apply.
TEST(EditInfo, SummarisesTheImageEditorsOptions) {
  struct Case {
    std::optional<bool> flipX;
    std::optional<bool> flipY;
    std::optional<int> rotate;
    std::optional<double> cropX;
    std::optional<double> cropWidth;
    QString text;
  };
  // With both flips unset the text stays empty, even though the first row has a rotation of 90 and
  // a crop. With the flips set to false, an angle of 0 adds nothing and 90 adds ROTATE. One
  // flipped axis is enough for FLIP, as the rows with only X and only Y show.
  const Case cases[] = {
      {std::nullopt, std::nullopt, 90, 10, 100, ""},  // the editor never completed
      {false, false, 0, std::nullopt, std::nullopt, ""},
      {false, false, 90, std::nullopt, std::nullopt, "APPLIED: ROTATE"},
      {true, false, 0, std::nullopt, std::nullopt, "APPLIED: FLIP"},
      {false, true, 180, 5, 100, "APPLIED: CROP, FLIP, ROTATE"},
      {false, false, 0, 5, 100, "APPLIED: CROP"},
  };
  for (const Case& c : cases) {
    InputImage input("/i/a.png", 1, 10, 10, "png");
    input.editorOptions.flipX = c.flipX;
    input.editorOptions.flipY = c.flipY;
    input.editorOptions.rotateAngle = c.rotate;
    input.editorOptions.cropX = c.cropX;
    // The Y and height values copy X and width, so a case either has a whole crop rectangle or
    // none.
    input.editorOptions.cropY = c.cropX;
    input.editorOptions.cropWidth = c.cropWidth;
    input.editorOptions.cropHeight = c.cropWidth;
    EXPECT_EQ(getEditInfo(input), c.text);
  }
}

// Two tiles share one state holder, and their build counters show which of them reacted to a
// notification.
TEST_F(TilesTest, NotifyingOneIdRebuildsOnlyThatTile) {
  TaskProvider& state = provider();
  auto first = video("/m/1.mp4");
  auto second = video("/m/2.mp4");
  InputVideoFileTile::Params firstParams;
  firstParams.file = first;
  InputVideoFileTile::Params secondParams;
  secondParams.file = second;
  auto* a = new InputVideoFileTile(firstParams);
  auto* b = new InputVideoFileTile(secondParams);
  Window window(column({a, b}), QSize(600, 300), Fh::darkSet(), &state);
  // Lets the pending events of the first show run, so that the counts taken next are a steady base
  // and later differences come from notify alone.
  spin(10);
  const int aBuilds = a->buildCount();
  const int bBuilds = b->buildCount();

  state.notify({second->id});
  EXPECT_EQ(a->buildCount(), aBuilds);
  EXPECT_EQ(b->buildCount(), bBuilds + 1);
  // An empty set of ids and an id that belongs to neither file must both leave the two counters
  // where they are.
  state.notify({});
  state.notify({"videoCompressor"});
  EXPECT_EQ(a->buildCount(), aBuilds);
  EXPECT_EQ(b->buildCount(), bBuilds + 1);

  // A new thumbnail reaches the tile through its id.
  first->thumbnailPath = "/nowhere/thumb.jpg";
  state.notify({first->id});
  EXPECT_EQ(a->buildCount(), aBuilds + 1);
  // The path does not exist, so reaching the failed state proves that the tile took up the new
  // path and tried to load it.
  ASSERT_TRUE(waitUntil([&] { return a->thumbnail()->pictureState() == ThumbnailView::PictureState::failed; }));
}

TEST_F(TilesTest, EditedImageShowsItsNewSummaryAfterTheEditorCallsBack) {
  TaskProvider& state = provider();
  auto file = image("/i/a.png");
  std::function<void()> onEdited;
  EditorRegistry::instance().setImageEditor([&](std::shared_ptr<InputImage>, std::function<void()> callback) {
    onEdited = std::move(callback);
    return new QWidget;
  });
  InputImageFileTile::Params params;
  params.file = file;
  params.optionsPanelBuilder = [](const InputImageFileTile::File&) { return tilesPanel(); };
  auto* tile = new InputImageFileTile(params);
  Window window(tile, QSize(600, 200), Fh::darkSet(), &state);
  ASSERT_NE(tile->editSummary(), nullptr);
  EXPECT_EQ(tile->editSummary()->label(), "");
  EXPECT_EQ(tile->chip()->label(), "Edit");
  EXPECT_TRUE(tile->chip()->toolTip().isEmpty());

  tile->chip()->click();
  // The editor may be opened after the click has returned, so the test waits until the callback
  // has arrived before calling it.
  ASSERT_TRUE(waitUntil([&] { return static_cast<bool>(onEdited); }));
  // Both flips are set to false rather than left unset, because getEditInfo gives an empty text
  // while they are unset.
  file->editorOptions.flipX = false;
  file->editorOptions.flipY = false;
  file->editorOptions.rotateAngle = 90;
  // Changing the record does not announce itself; this callback is what tells the tile to show the
  // new summary.
  onEdited();
  EXPECT_EQ(tile->editSummary()->label(), "APPLIED: ROTATE");
  EditorRegistry::instance().setImageEditor({});
}

TEST_F(TilesTest, ThumbnailsSayWhenTheirViewerIsNotAvailable) {
  // The test main registers the real viewers; this case is about a program without them.
  EditorRegistry::instance().setVideoPlayer({});
  EditorRegistry::instance().setImageViewer({});
  EditorRegistry::instance().setAudioPlayer({});
  auto* videoThumb = new HoverThumbnail("/m/a.mp4", std::nullopt);
  auto* imageThumb = new HoverImageThumbnail("/nowhere/a.png");
  auto* audioThumb = new HoverAudioThumbnail("/m/a.mp3", "a.mp3", std::nullopt);
  Window window(column({videoThumb, imageThumb, audioThumb}), QSize(200, 300));
  // The list type is spelled out because the three pointers have different classes, from which no
  // common element type could be deduced.
  for (ThumbnailView* thumb : std::initializer_list<ThumbnailView*>{videoThumb, imageThumb, audioThumb}) {
    EXPECT_EQ(thumb->toolTip(), EditorRegistry::notAvailableText());
    EXPECT_EQ(thumb->size(), QSize(80, 50));
    thumb->open();  // nothing happens
  }
  EXPECT_EQ(videoThumb->pictureState(), ThumbnailView::PictureState::none);  // the empty black frame
  EXPECT_EQ(audioThumb->pictureState(), ThumbnailView::PictureState::none);   // the music icon
  // The image thumbnail loads the file itself, and that file does not exist. The other two were
  // given no thumbnail path, so they have nothing to load and stay at none.
  ASSERT_TRUE(waitUntil([&] { return imageThumb->pictureState() == ThumbnailView::PictureState::failed; }));

  QString opened;
  // Registered after the thumbnails were built: the same videoThumb must now find the player, so
  // availability is not fixed at construction.
  EditorRegistry::instance().setVideoPlayer([&](const QString& path) {
    opened = path;
    auto* page = new QWidget;
    return page;
  });
  EXPECT_TRUE(videoThumb->viewerAvailable());
  hover(videoThumb);
  EXPECT_TRUE(videoThumb->isHovered());
  EXPECT_TRUE(videoThumb->toolTip().isEmpty());
  videoThumb->open();
  EXPECT_EQ(opened, "/m/a.mp4");
  // Registers the viewers again for later tests in this process, since the registry was emptied
  // above and the player set here refers to the local opened.
  registerViewers();
}
