// What a user types stays typed when the view rebuilds under them: width then height in the
// per-file panel of each resizing tool and in a page's own rows, moving on by Tab or by a click
// into the next field, typing at once or after a pause, in both colour sets, through the window's
// own input (focus moves, implicit mouse grab). Each number lands where the field writes, the
// panel stays open, and the row is drawn once.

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
#include "providers/tools/audio/audio_waveform_tasks.h"
#include "providers/tools/video/video_resizer_tasks.h"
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
  // Puts one input on the tool and makes its page.
  std::function<QWidget*(TaskProvider&)> make;
  // The file's own panel (true) or the page's option rows.
  bool ownPanel;
  std::function<InputFileList*(QWidget*)> list;
  std::function<QWidget*(QWidget*)> optionRows;
  // The width and height stored where the fields write.
  std::function<std::pair<std::optional<int>, std::optional<int>>()> stored;
};

template <class Page>
InputFileList* typedListOf(QWidget* page) {
  return static_cast<Page*>(page)->list();
}

template <class Page>
QWidget* typedRowsOf(QWidget* page) {
  return static_cast<Page*>(page)->page()->optionsColumn();
}

// A click at the middle of `widget`, through its window, once the window shows it there (a row
// that just grew is laid out on the next pass).
void typedClick(QWidget* widget) {
  QWidget* top = widget->window();
  const auto at = [&] { return widget->mapTo(top, widget->rect().center()); };
  EXPECT_TRUE(waitUntil([&] { return top->childAt(at()) == widget; })) << "the window shows it";
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at());
}

// Keys as the keyboard gives them: to the focus widget of the focus window.
void typedKeys(QWidget* window, const QString& text) {
  for (const QChar c : text) QTest::keyClick(window->windowHandle(), c.toLatin1());
}

NumericTextField* typedField(const QWidget* holder, const char* name) {
  if (!holder) return nullptr;
  for (NumericTextField* field : holder->findChildren<NumericTextField*>(name)) {
    if (field->isVisible()) return field;
  }
  return nullptr;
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

TEST_F(TypedValues, WidthThenHeightAreKeptWhereverTheyAreTypedAndTheRowIsDrawnOnce) {
  const auto clip = video("/in/clip.mp4");
  const auto song = audio("/in/song.mp3");
  const auto picture = image("/in/photo.png");
  // The image resizer shows number fields for the sides a file gives.
  picture->resizerOptions.useWidthOnly = true;
  picture->resizerOptions.useHeightOnly = true;
  picture->resizerOptions.width = 640;
  picture->resizerOptions.height = 480;
  const auto videoResizer = [clip](TaskProvider& p) -> QWidget* {
    p.inputVideos[QStringLiteral("videoResizer")] = {clip};
    return new VideoResizer(&p, nullptr);
  };
  const auto waveform = [song](TaskProvider& p) -> QWidget* {
    p.inputAudios[QStringLiteral("audioWaveformVideo")] = {song};
    return new WaveformVideo(&p, nullptr);
  };
  const auto imageResizer = [picture](TaskProvider& p) -> QWidget* {
    p.inputImages[QStringLiteral("imageResizer")] = {picture};
    return new ImageResizer(&p, nullptr);
  };
  TaskProvider& state = provider();
  const TypedCase cases[] = {
      {"video resizer file", videoResizer, true, typedListOf<VideoResizer>, typedRowsOf<VideoResizer>,
       [clip] { return std::pair(clip->videoReSizerOptions.width, clip->videoReSizerOptions.height); }},
      {"waveform video file", waveform, true, typedListOf<WaveformVideo>, typedRowsOf<WaveformVideo>,
       [song] { return std::pair(song->audioWaveformOptions.width, song->audioWaveformOptions.height); }},
      {"image resizer file", imageResizer, true, typedListOf<ImageResizer>, typedRowsOf<ImageResizer>,
       [picture] { return std::pair(picture->resizerOptions.width, picture->resizerOptions.height); }},
      {"video resizer page", videoResizer, false, typedListOf<VideoResizer>, typedRowsOf<VideoResizer>,
       [&state] {
         const VideoReSizerOptions& o = state.tool<VideoResizerTasks>()->defaults;
         return std::pair(o.width, o.height);
       }},
      {"waveform video page", waveform, false, typedListOf<WaveformVideo>, typedRowsOf<WaveformVideo>,
       [&state] {
         const AudioWaveformOptions& o = state.tool<AudioWaveformTasks>()->defaults;
         return std::pair(o.width, o.height);
       }},
  };
  const QString gallery = qEnvironmentVariable("TERVIK_GALLERY_DIR");
  for (const TypedCase& c : cases) {
    for (const MoveOn move : {MoveOn::tab, MoveOn::click}) {
      // Typing at once, or after the window has caught up with the move.
      for (const bool pause : {false, true}) {
        for (const bool dark : {true, false}) {
          const QString where = QStringLiteral("%1, %2, %3, %4")
                                    .arg(c.name, move == MoveOn::tab ? "Tab" : "click",
                                         pause ? "pause" : "at once", dark ? "dark" : "light");
          SCOPED_TRACE(where.toStdString());
          QWidget* page = c.make(state);
          Window window(page, QSize(810, 620), dark ? Fh::darkSet() : Fh::lightSet(), &state);
          QWidget* top = window.root();
          top->activateWindow();
          ASSERT_TRUE(QTest::qWaitForWindowActive(top));
          InputFileList* list = c.list(page);
          ASSERT_NE(list, nullptr);
          ASSERT_TRUE(waitUntil([&] { return list->tileAt(0) != nullptr; }));
          QPointer<InputFileTile> tile = list->tileAt(0);
          // Where the fields are: the file's panel, opened by its strip and scrolled into view
          // under the pinned header, or the page's rows.
          const auto holder = [&]() -> QWidget* {
            return c.ownPanel ? (tile ? tile->optionsPanel() : nullptr) : c.optionRows(page);
          };
          if (c.ownPanel) {
            typedClick(tile->stripRow());
            ASSERT_TRUE(waitUntil([&] { return typedField(holder(), "heightField") != nullptr; }))
                << "the strip opens the panel";
            SliverScrollView* view = SliverScrollView::enclosing(list);
            ASSERT_NE(view, nullptr);
            ASSERT_TRUE(
                waitUntil([&] {
                  view->setScrollOffset(view->scrollOffset() + tile->mapTo(view->viewport(), QPoint(0, 0)).y() -
                                        view->pinnedBottom());
                  QWidget* height = typedField(holder(), "heightField");
                  return height && view->viewport()->rect().contains(
                                       QRect(height->mapTo(view->viewport(), QPoint(0, 0)), height->size()));
                }));
          }

          typedClick(typedField(holder(), "widthField")->editor());
          ASSERT_TRUE(waitUntil([&] { return typedField(holder(), "widthField")->editor()->hasFocus(); }));
          typedKeys(top, QStringLiteral("200"));
          if (move == MoveOn::tab) {
            QTest::keyClick(top->windowHandle(), Qt::Key_Tab);
          } else {
            typedClick(typedField(holder(), "heightField")->editor());
          }
          if (pause) spin(50);
          typedKeys(top, QStringLiteral("130"));
          // Leaves the second field as the user does last: Enter.
          QTest::keyClick(top->windowHandle(), Qt::Key_Return);
          spin(50);

          EXPECT_EQ(c.stored(), std::pair(std::optional<int>(200), std::optional<int>(130)));
          ASSERT_NE(typedField(holder(), "heightField"), nullptr);
          EXPECT_EQ(typedField(holder(), "widthField")->text(), "200");
          EXPECT_EQ(typedField(holder(), "heightField")->text(), "130");
          EXPECT_TRUE(typedField(holder(), "heightField")->editor()->hasFocus()) << "the focus stays where it was";
          if (c.ownPanel) {
            ASSERT_TRUE(tile) << "the file's row stays";
            EXPECT_TRUE(tile->isExpanded()) << "the panel stays open";
            EXPECT_EQ(typedShownStrips(list), 1) << "the row is drawn once";
          }
          if (!gallery.isEmpty()) {
            QDir().mkpath(gallery);
            top->grab().save(QDir(gallery).filePath(QString("typed_%1.png").arg(where).replace(", ", "_")));
          }
          // The next case starts from the tool's own values.
          clip->videoReSizerOptions.clearOptions();
          song->audioWaveformOptions.clearOptions();
          picture->resizerOptions.width = 640;
          picture->resizerOptions.height = 480;
        }
      }
    }
  }
}
