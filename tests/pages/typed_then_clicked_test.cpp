// A number typed into a field is the option's value before the field is left: the page's button
// clicked straight from the field queues it, and the first click on the input list after typing
// does what it says. Typed through the window's own input (focus, implicit mouse grab), in both
// colour sets, in the page's rows and in a file's own panel.

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "models/output_file.h"
#include "pages/pages_test_support.h"
#include "providers/task_provider.h"
#include "screens/audio/waveform_video.h"
#include "screens/image/gif_image_compressor.h"
#include "screens/image/image_compressor.h"
#include "screens/image/image_resizer.h"
#include "screens/video/video_gif_maker.h"
#include "screens/video/video_resizer.h"
#include "support/await_task.h"
#include "support/window_input.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "widgets/input_file_list.h"
#include "widgets/input_file_tile.h"
#include "widgets/input_tile_parts.h"
#include "widgets/my_page.h"
#include "widgets/numeric_text_field.h"
#include "widgets/page_action_button.h"
#include "widgets/sliver_scroll_view.h"
#include "widgets/squircle_checkbox.h"

namespace {

using namespace pages_test;

using test_support::clickThrough;
using test_support::typeThrough;

// Finds the visible field of that name under holder. Hidden fields with the same name are passed
// over, and a null holder gives null, so the call can be polled while a panel is still being
// opened.
NumericTextField* clickedField(const QWidget* holder, const QString& name) {
  if (!holder) return nullptr;
  for (NumericTextField* field : holder->findChildren<NumericTextField*>(name)) {
    if (field->isVisible()) return field;
  }
  return nullptr;
}

// One tool page with one input, whose file exists in a scratch folder.
struct ClickedCase {
  const char* name;
  // Puts the input into the provider and then constructs the page. It is a function because the
  // provider and the scratch folder exist only once a test runs.
  std::function<InputToolPage*(TaskProvider&, const QString& folder)> make;
  // Object name of the field, which the page's rows and a file's panel both use; ownPanel tells
  // which of the two is searched.
  const char* field;
  bool ownPanel;
  // Typed as it stands, and also turned into a number for the expected queued value, so it has to
  // be a plain integer.
  const char* typed;
  // The value the queued task took for the field.
  std::function<std::optional<int>(const OutputFile&)> queued;
};

// GoogleTest finds this by its name and prints the case name in messages; without it the struct
// would be shown as raw bytes.
void PrintTo(const ClickedCase& c, std::ostream* os) { *os << c.name; }

// Opening for writing creates an empty file, which is closed when the QFile goes out of scope.
// EXPECT is used because ASSERT cannot stand in a function that returns a value.
QString clickedFile(const QString& folder, const QString& name) {
  const QString path = QDir(folder).filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  return path;
}

// Returns a factory for a page with a single video. screen is the key under which the input is
// stored, so it must be the one the page reads. The pointer is captured as it is, which needs a
// string that lives as long as the factory, such as a literal.
template <class Page>
std::function<InputToolPage*(TaskProvider&, const QString&)> clickedVideoPage(const char* screen) {
  return [screen](TaskProvider& p, const QString& folder) -> InputToolPage* {
    p.inputVideos[QString::fromLatin1(screen)] = {video(clickedFile(folder, "clip.mp4"))};
    return new Page(&p, nullptr);
  };
}
// The same for audio, with the input stored in inputAudios.
template <class Page>
std::function<InputToolPage*(TaskProvider&, const QString&)> clickedAudioPage(const char* screen) {
  return [screen](TaskProvider& p, const QString& folder) -> InputToolPage* {
    p.inputAudios[QString::fromLatin1(screen)] = {audio(clickedFile(folder, "song.mp3"))};
    return new Page(&p, nullptr);
  };
}
// The same for images; sides also gives the file its own width and height before the page is
// built.
template <class Page>
std::function<InputToolPage*(TaskProvider&, const QString&)> clickedImagePage(const char* screen,
                                                                              bool sides = false) {
  return [screen, sides](TaskProvider& p, const QString& folder) -> InputToolPage* {
    auto picture = image(clickedFile(folder, "photo.png"));
    if (sides) {
      // The image resizer's panel shows number fields for the sides a file gives.
      picture->resizerOptions.useWidthOnly = true;
      picture->resizerOptions.useHeightOnly = true;
      // The preset 640 differs from the 333 typed in the file width case, so a queue that still
      // held the old number would not pass.
      picture->resizerOptions.width = 640;
      picture->resizerOptions.height = 480;
    }
    p.inputImages[QString::fromLatin1(screen)] = {picture};
    return new Page(&p, nullptr);
  };
}

// Builds a reader from two member pointers: the first picks the options record in the output, the
// second the number inside it. With videoReSizerOptions and width it reads
// f.videoReSizerOptions->width. A missing record gives nullopt, which never equals the expected
// number.
template <class Options>
std::function<std::optional<int>(const OutputFile&)> clickedQueued(std::optional<Options> OutputFile::*record,
                                                                   std::optional<int> Options::*field) {
  return [record, field](const OutputFile& f) { return f.*record ? (*(f.*record)).*field : std::nullopt; };
}

// The frame rate is converted with toInt(), so the general reader for optional<int> fields does
// not fit here.
std::optional<int> clickedGifRate(const OutputFile& f) {
  if (!f.gifMakerOptions || !f.gifMakerOptions->framerate) return std::nullopt;
  return f.gifMakerOptions->framerate->toInt();
}

// Built before main runs, so the entries hold only factories and readers and create no widgets.
// Fields offered in both places have one case with ownPanel false and one with it true. Case names
// must be unique, since the test names are made from them.
const ClickedCase kClickedCases[] = {
    {"video resizer width", clickedVideoPage<VideoResizer>("videoResizer"), "widthField", false, "420",
     clickedQueued(&OutputFile::videoReSizerOptions, &VideoReSizerOptions::width)},
    {"video resizer height", clickedVideoPage<VideoResizer>("videoResizer"), "heightField", false, "302",
     clickedQueued(&OutputFile::videoReSizerOptions, &VideoReSizerOptions::height)},
    {"video resizer file width", clickedVideoPage<VideoResizer>("videoResizer"), "widthField", true, "420",
     clickedQueued(&OutputFile::videoReSizerOptions, &VideoReSizerOptions::width)},
    {"video resizer file height", clickedVideoPage<VideoResizer>("videoResizer"), "heightField", true, "302",
     clickedQueued(&OutputFile::videoReSizerOptions, &VideoReSizerOptions::height)},
    {"GIF maker rate", clickedVideoPage<VideoGifMaker>("videoGifMaker"), "fpsField", false, "17", clickedGifRate},
    {"GIF maker file rate", clickedVideoPage<VideoGifMaker>("videoGifMaker"), "fpsField", true, "17", clickedGifRate},
    {"image compressor quality", clickedImagePage<ImageCompressor>("imageCompressor"), "qualityField", false, "37",
     clickedQueued(&OutputFile::imageCompressorOptions, &ImageCompressorOptions::quality)},
    {"image compressor file quality", clickedImagePage<ImageCompressor>("imageCompressor"), "qualityField", true,
     "37", clickedQueued(&OutputFile::imageCompressorOptions, &ImageCompressorOptions::quality)},
    {"image resizer width", clickedImagePage<ImageResizer>("imageResizer"), "widthField", false, "333",
     clickedQueued(&OutputFile::imageResizerOptions, &ImageResizerOptions::width)},
    {"image resizer file width", clickedImagePage<ImageResizer>("imageResizer", true), "widthField", true, "333",
     clickedQueued(&OutputFile::imageResizerOptions, &ImageResizerOptions::width)},
    {"GIF compressor quality", clickedImagePage<GifImageCompressor>("gifimageCompressor"), "qualityField", false,
     "44", clickedQueued(&OutputFile::imageGifCompressorOptions, &ImageGifCompressorOptions::quality)},
    {"GIF compressor file quality", clickedImagePage<GifImageCompressor>("gifimageCompressor"), "qualityField", true,
     "44", clickedQueued(&OutputFile::imageGifCompressorOptions, &ImageGifCompressorOptions::quality)},
    {"waveform width", clickedAudioPage<WaveformVideo>("audioWaveformVideo"), "widthField", false, "722",
     clickedQueued(&OutputFile::audioWaveformOptions, &AudioWaveformOptions::width)},
    {"waveform file width", clickedAudioPage<WaveformVideo>("audioWaveformVideo"), "widthField", true, "722",
     clickedQueued(&OutputFile::audioWaveformOptions, &AudioWaveformOptions::width)},
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test beside the one PagesTest already derives from.
class TypedThenClicked : public PagesTest, public ::testing::WithParamInterface<ClickedCase> {
 protected:
  void SetUp() override {
    // Must come first: it opens the settings store that the two puts below write to.
    PagesTest::SetUp();
    ASSERT_TRUE(_scratch.isValid());
    // The queue plans with the real programs; the empty inputs only fail once they run.
    test_support::awaitTask(Cache::settingsBox().put(QStringLiteral("useLocalFfmpeg"), "/usr/bin/ffmpeg"));
    test_support::awaitTask(Cache::settingsBox().put(QStringLiteral("useLocalMagick"), "/usr/bin/convert"));
  }

  QString scratch() const { return _scratch.path(); }

  // The page of the case in a window of the colour set, its first tile built and, for a file's own
  // field, its panel open and in view; the field clicked into and typed into, nothing else.
  struct Typed {
    InputToolPage* page = nullptr;
    // Owned by Typed, so the window closes at the end of each colour pass and the next pass starts
    // with a new one.
    std::unique_ptr<Window> window;
    // Becomes null if the list deletes the row, where a plain pointer would dangle.
    QPointer<InputFileTile> tile;
    // Gives the widget to search for the field. It is asked anew at each call, because the panel
    // does not exist until it is opened and may be replaced later.
    std::function<QWidget*()> holder;
  };
  // Brings the page to the point where the number is typed but not yet confirmed. Since it returns
  // a value it can only use EXPECT, so on a missing tile it returns early with tile and holder
  // empty; the tests assert on those before going on.
  Typed typeInto(const ClickedCase& c, bool dark, const QString& text) {
    Typed t;
    t.page = c.make(provider(), scratch());
    t.window = std::make_unique<Window>(t.page, QSize(810, 620), dark ? Fh::darkSet() : Fh::lightSet(), &provider());
    QWidget* top = t.window->root();
    top->activateWindow();
    // Keyboard focus is given only in an active window, and the typing further down relies on it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(top));
    InputFileList* list = t.page->findChild<InputFileList*>();
    EXPECT_TRUE(list && waitUntil([&] { return list->tileAt(0) != nullptr; }));
    if (!list || !list->tileAt(0)) return t;
    t.tile = list->tileAt(0);
    // Local copies for the lambda below: it outlives this function, so it must not refer to the
    // local t.
    const QPointer<InputFileTile> tile = t.tile;
    InputToolPage* page = t.page;
    // For a file's own field this is the tile's panel, or null if the tile has gone; otherwise it
    // is the options column of the page.
    t.holder = [tile, page, own = c.ownPanel]() -> QWidget* {
      return own ? (tile ? tile->optionsPanel() : nullptr) : page->page()->optionsColumn();
    };
    if (c.ownPanel) {
      EXPECT_TRUE(clickThrough(tile->stripRow()));
      EXPECT_TRUE(waitUntil([&] { return clickedField(t.holder(), c.field) != nullptr; }))
          << "the strip opens the panel";
      SliverScrollView* view = SliverScrollView::enclosing(list);
      EXPECT_TRUE(waitUntil(
          [&] {
            // Scrolls the tile's top to just below the pinned header. With offset 0, the tile at
            // 300 and the header ending at 100, the new offset is 200 and the tile lands at 100; a
            // second pass gives 200 + 100 - 100 = 200 and changes nothing. Repeating it corrects
            // for a layout that is still moving.
            view->setScrollOffset(view->scrollOffset() + tile->mapTo(view->viewport(), QPoint(0, 0)).y() -
                                  view->pinnedBottom());
            // The whole field has to lie inside the viewport, because the click goes through the
            // window and would otherwise hit whatever is at that point.
            NumericTextField* field = clickedField(t.holder(), c.field);
            return field && view->viewport()->rect().contains(
                                QRect(field->mapTo(view->viewport(), QPoint(0, 0)), field->size()));
          }));
    }
    NumericTextField* field = clickedField(t.holder(), c.field);
    EXPECT_NE(field, nullptr);
    if (!field) return t;
    EXPECT_TRUE(clickThrough(field->editor()));
    // Keys are sent to the window and reach whichever widget has the focus, so typing before the
    // editor has it would be lost.
    EXPECT_TRUE(waitUntil([&] { return field->editor()->hasFocus(); }));
    // The click selected the old number: typing replaces it.
    typeThrough(top, text);
    // No Enter and no change of focus follow the typing, so the field is still being edited when
    // the caller makes its click.
    return t;
  }

 private:
  QTemporaryDir _scratch;
};

}  // namespace

TEST_P(TypedThenClicked, ThePagesButtonQueuesTheTypedNumberAndTheFieldKeepsIt) {
  const ClickedCase& c = GetParam();
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    // Both colour passes use the same provider; without this the output of the dark pass would end
    // the wait in the light one.
    provider().outputs.clear();
    Typed t = typeInto(c, dark, QString::fromLatin1(c.typed));
    ASSERT_TRUE(t.holder);
    ASSERT_TRUE(clickThrough(t.page->page()->actionButton()));
    // A toast ends the wait too, so a refused action fails at the next line with a clear message
    // instead of running into the time limit.
    ASSERT_TRUE(waitUntil([&] { return !provider().outputs.isEmpty() || !feedback->toasts().isEmpty(); }));
    ASSERT_FALSE(provider().outputs.isEmpty()) << "queued";
    // The page had one input, so the first output is the one to read; "420" must arrive there as
    // the number 420.
    EXPECT_EQ(c.queued(*provider().outputs.values().constFirst()), QString::fromLatin1(c.typed).toInt());
    // Gives the rebuilds that follow queueing time to run, then looks the field up afresh, so a
    // field built again with the old value would be noticed.
    spin(50);
    NumericTextField* shown = clickedField(t.holder(), c.field);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), QString::fromLatin1(c.typed)) << "the field keeps it";
  }
}

// The first click on the list after typing lands: the "Individual options" strip of a row, and
// its checkbox.
TEST_P(TypedThenClicked, TheFirstClickOnTheListAfterTypingLands) {
  const ClickedCase& c = GetParam();
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    Typed t = typeInto(c, dark, QString::fromLatin1(c.typed));
    ASSERT_TRUE(t.tile);
    // A case with its own panel starts expanded and the click closes it; the others start closed
    // and it opens. Comparing with the earlier state covers both.
    const bool expanded = t.tile->isExpanded();
    ASSERT_TRUE(clickThrough(t.tile->stripRow()));
    EXPECT_TRUE(waitUntil([&] { return t.tile && t.tile->isExpanded() != expanded; }))
        << "the strip toggles the panel at the first click";
    ASSERT_TRUE(t.tile);
    ASSERT_NE(t.tile->checkbox(), nullptr);
    ASSERT_TRUE(clickThrough(t.tile->checkbox()));
    EXPECT_TRUE(waitUntil(
        [&] {
          // List and tile are fetched at each poll, since selecting a file may rebuild the rows
          // and leave an earlier pointer behind.
          InputFileList* list = t.page->findChild<InputFileList*>();
          return list && list->tileAt(0) && list->tileAt(0)->checkbox() && list->tileAt(0)->checkbox()->value() == true;
        }))
        << "the checkbox takes the first click";
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, TypedThenClicked, ::testing::ValuesIn(kClickedCases),
                         [](const ::testing::TestParamInfo<ClickedCase>& info) {
                           QString name = QString::fromLatin1(info.param.name);
                           // Test names may hold only letters, digits and underscores, so "GIF
                           // maker rate" becomes "GIF_maker_rate".
                           name.replace(QLatin1Char(' '), QLatin1Char('_'));
                           return name.toStdString();
                         });
