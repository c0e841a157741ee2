// What a user types into a file's own options stays typed: width then height in the per-file
// panel of each resizing tool, moving on by Tab or by a click into the next field, in both colour
// sets, through the window's own input (focus moves, implicit mouse grab). Each number lands in
// the file's record, the panel stays open, and the row is drawn once.

#include <functional>
#include <memory>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "pages/pages_test_support.h"
#include "providers/task_provider.h"
#include "screens/audio/waveform_video.h"
#include "screens/image/image_resizer.h"
#include "screens/video/video_resizer.h"
#include "widgets/input_file_list.h"
#include "widgets/input_file_tile.h"
#include "widgets/input_tile_parts.h"
#include "widgets/numeric_text_field.h"
#include "widgets/sliver_scroll_view.h"

namespace {

using namespace pages_test;

enum class MoveOn { tab, click };

struct TypedCase {
  const char* name;
  // Puts one input on the tool and makes its page; answers the file's width and height.
  std::function<QWidget*(TaskProvider&)> make;
  std::function<InputFileList*(QWidget*)> list;
  std::function<std::pair<std::optional<int>, std::optional<int>>()> stored;
};

template <class Page>
InputFileList* typedListOf(QWidget* page) {
  return static_cast<Page*>(page)->list();
}

// A click at the middle of `widget`, through its window.
void typedClick(QWidget* widget) {
  QWidget* top = widget->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    widget->mapTo(top, widget->rect().center()));
}

// Keys as the keyboard gives them: to the focus widget of the focus window.
void typedKeys(QWidget* window, const QString& text) {
  for (const QChar c : text) QTest::keyClick(window->windowHandle(), c.toLatin1());
}

NumericTextField* typedField(InputFileTile* tile, const char* name) {
  QWidget* panel = tile ? tile->optionsPanel() : nullptr;
  return panel ? panel->findChild<NumericTextField*>(name) : nullptr;
}

// The options strips (one a row) that `root` shows.
int typedShownStrips(QWidget* root) {
  int shown = 0;
  for (QWidget* strip : root->findChildren<QWidget*>(QStringLiteral("optionsStrip"))) {
    if (strip->isVisible()) ++shown;
  }
  return shown;
}

class TypedValues : public PagesTest {};

}  // namespace

TEST_F(TypedValues, BothSidesTypedIntoAFilesPanelAreKeptAndTheRowDrawnOnce) {
  const auto clip = video("/in/clip.mp4");
  const auto song = audio("/in/song.mp3");
  const auto picture = image("/in/photo.png");
  // The image resizer shows number fields for the sides a file gives.
  picture->resizerOptions.useWidthOnly = true;
  picture->resizerOptions.useHeightOnly = true;
  picture->resizerOptions.width = 640;
  picture->resizerOptions.height = 480;
  const TypedCase cases[] = {
      {"video resizer",
       [clip](TaskProvider& p) {
         p.inputVideos[QStringLiteral("videoResizer")] = {clip};
         return new VideoResizer(&p, nullptr);
       },
       typedListOf<VideoResizer>,
       [clip] { return std::pair(clip->videoReSizerOptions.width, clip->videoReSizerOptions.height); }},
      {"waveform video",
       [song](TaskProvider& p) {
         p.inputAudios[QStringLiteral("audioWaveformVideo")] = {song};
         return new WaveformVideo(&p, nullptr);
       },
       typedListOf<WaveformVideo>,
       [song] { return std::pair(song->audioWaveformOptions.width, song->audioWaveformOptions.height); }},
      {"image resizer",
       [picture](TaskProvider& p) {
         p.inputImages[QStringLiteral("imageResizer")] = {picture};
         return new ImageResizer(&p, nullptr);
       },
       typedListOf<ImageResizer>,
       [picture] { return std::pair(picture->resizerOptions.width, picture->resizerOptions.height); }},
  };
  const QString gallery = qEnvironmentVariable("TERVIK_GALLERY_DIR");
  for (const TypedCase& c : cases) {
    for (const MoveOn move : {MoveOn::tab, MoveOn::click}) {
      for (const bool dark : {true, false}) {
        const QString where = QStringLiteral("%1, %2, %3")
                                  .arg(c.name, move == MoveOn::tab ? "Tab" : "click", dark ? "dark" : "light");
        SCOPED_TRACE(where.toStdString());
        QWidget* page = c.make(provider());
        Window window(page, QSize(810, 620), dark ? Fh::darkSet() : Fh::lightSet(), &provider());
        QWidget* top = window.root();
        top->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));
        InputFileList* list = c.list(page);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(waitUntil([&] { return list->tileAt(0) != nullptr; }, 5000));
        QPointer<InputFileTile> tile = list->tileAt(0);
        typedClick(tile->stripRow());
        ASSERT_TRUE(waitUntil([&] { return typedField(tile, "widthField") != nullptr; }, 5000))
            << "the strip opens the panel";
        spin(50);

        // The row's panel scrolled into view, under the pinned header.
        SliverScrollView* view = SliverScrollView::enclosing(list);
        ASSERT_NE(view, nullptr);
        const auto inView = [&] {
          QWidget* height = typedField(tile, "heightField");
          if (!height) return false;
          const QRect shown(height->mapTo(view->viewport(), QPoint(0, 0)), height->size());
          return view->viewport()->rect().contains(shown);
        };
        ASSERT_TRUE(waitUntil(
            [&] {
              view->setScrollOffset(view->scrollOffset() + tile->mapTo(view->viewport(), QPoint(0, 0)).y() -
                                    view->pinnedBottom());
              return inView();
            },
            5000));
        typedClick(typedField(tile, "widthField")->editor());
        ASSERT_TRUE(waitUntil([&] { return typedField(tile, "widthField")->editor()->hasFocus(); }, 3000));
        typedKeys(top, QStringLiteral("200"));
        if (move == MoveOn::tab) {
          QTest::keyClick(top->windowHandle(), Qt::Key_Tab);
        } else {
          typedClick(typedField(tile, "heightField")->editor());
        }
        spin(50);
        typedKeys(top, QStringLiteral("130"));
        // Leaves the second field as the user does last: Enter.
        QTest::keyClick(top->windowHandle(), Qt::Key_Return);
        spin(50);

        ASSERT_TRUE(tile) << "the file's row stays";
        EXPECT_EQ(c.stored(), std::pair(std::optional<int>(200), std::optional<int>(130)));
        EXPECT_TRUE(tile->isExpanded()) << "the panel stays open";
        ASSERT_NE(typedField(tile, "heightField"), nullptr);
        EXPECT_EQ(typedField(tile, "widthField")->text(), "200");
        EXPECT_EQ(typedField(tile, "heightField")->text(), "130");
        EXPECT_EQ(typedShownStrips(list), 1) << "the row is drawn once";
        if (!gallery.isEmpty()) {
          QDir().mkpath(gallery);
          top->grab().save(QDir(gallery).filePath(QString("typed_%1.png").arg(where).replace(", ", "_")));
        }
      }
    }
  }
}
