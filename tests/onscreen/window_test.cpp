// The window is the user's: editors keep the size and place the user gave it, the pages use the
// width it has, what lies behind a dialog is shown as it is, and a form opened over a page fits
// in the window at its start-up size. Real files, the real program, a real X server.

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "host/main_window.h"
#include "onscreen/onscreen_program.h"
#include "providers/theme_provider.h"
#include "support/media_fixtures.h"
#include "support/screen_driver.h"
#include "support/wait.h"
#include "tervik_app.h"
#include "utils/window.h"
#include "widgets/my_scaffold.h"
#include "widgets/overlay_layer.h"

namespace {

using namespace onscreen_test;
using screen_driver::click;
using screen_driver::dropFiles;
using screen_driver::findVisibleText;
using screen_driver::rectInWindow;
using test_support::waitUntil;

class WindowTest : public OnscreenProgram {
 public:
  // Gives the window `bounds` from outside the program, as a window manager does when the user
  // drags its edge or moves it (the X server's own request, not a call of the program).
  bool setBoundsAsTheUser(const QRect& bounds) {
    const QString id = QString::number(window()->winId());
    const bool moved = QProcess::execute("xdotool", {"windowsize", id, QString::number(bounds.width()),
                                                     QString::number(bounds.height()), "windowmove", id,
                                                     QString::number(bounds.x()), QString::number(bounds.y())}) == 0;
    const bool there = moved && waitUntil([&] { return window()->geometry() == bounds; });
    waitForStillScreen();
    return there;
  }

  // Waits until the window has `bounds` and keeps them (any animation has ended).
  bool windowSettlesAt(const QRect& bounds) {
    const bool reached = waitUntil([&] { return window()->geometry() == bounds; });
    waitForStillScreen();
    return reached && window()->geometry() == bounds;
  }

  // Shows `tool` with `file` dropped on it, once the file is listed.
  void openToolWith(const QString& tool, const QString& file) {
    openTool(tool);
    ASSERT_TRUE(dropFiles(app(), {file})) << "the page takes dropped files";
    const QString name = QFileInfo(file).fileName();
    ASSERT_TRUE(waitUntil([&] { return !findVisibleText(window(), name).isEmpty(); })) << "the file is listed";
    waitForStillScreen();
  }

  // The open editor's named control, once it shows.
  QWidget* editorControl(const QString& objectName) {
    QWidget* control = nullptr;
    waitUntil(
        [&] {
          QWidget* top = topOverlayContent();
          control = top ? top->findChild<QWidget*>(objectName) : nullptr;
          return control && control->isVisible();
        });
    return control;
  }

  // Waits until no sheet (full-window page) is open over the window.
  bool sheetsClosed() {
    return waitUntil([&] {
      for (OverlayLayer* layer : OverlayLayer::layersOf(window())) {
        if (layer->objectName() == QLatin1String("sheetLayer")) return false;
      }
      return true;
    });
  }
};

// An editor as a user opens it: a file on a tool page, then the chip of its row; and the
// editor's button that hands the work back.
struct EditorPlace {
  const char* name;
  const char* tool;
  std::function<QString(const QString& folder)> makeFile;
  const char* chip;
  const char* doneButton;
};

const EditorPlace kImageEditorPlace{
    "ImageEditor", "imageCropFlipRotate",
    [](const QString& folder) { return fixtures::stillImage(folder, "holiday photo.png"); }, "Edit", "doneButton"};
const EditorPlace kVideoTrimPlace{
    "VideoTrimEditor", "videoCompressor",
    [](const QString& folder) { return fixtures::videoWithTone(folder, "holiday clip.mp4", 3.0); }, "Trim",
    "trimDone"};
const EditorPlace kAudioTrimPlace{"AudioTrimEditor", "audioConverter",
                                  [](const QString& folder) { return fixtures::audioOnly(folder, "song.mp3", 3.0); },
                                  "Trim", "trimDone"};

// The window as the user left it before the editor, and what it must be while the editor is
// open (the editor may ask for room, never take it away).
struct UserWindow {
  const char* name;
  QRect bounds;
  QRect duringEditor;
};

const UserWindow kEnlargedWindow{"Enlarged", QRect(40, 30, 1300, 900), QRect(40, 30, 1300, 900)};
// Too small for an editor: it grows around its centre to the trim editor's size.
const UserWindow kStartUpWindow{"StartUpSize", QRect(300, 200, 810, 620), QRect(255, 170, 900, 680)};

struct EditorCase {
  const EditorPlace* editor;
  const UserWindow* user;
};

void PrintTo(const EditorCase& c, std::ostream* out) { *out << c.editor->name << ", " << c.user->name; }

class EditorWindowTest : public WindowTest, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(EditorWindowTest, TheWindowStaysAsTheUserLeftIt) {
  const EditorCase& c = GetParam();
  openToolWith(QString::fromLatin1(c.editor->tool), c.editor->makeFile(mediaFolder()));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(setBoundsAsTheUser(c.user->bounds)) << "the window takes the user's size";
  ASSERT_TRUE(clickText(QString::fromLatin1(c.editor->chip)));
  QWidget* done = editorControl(QString::fromLatin1(c.editor->doneButton));
  ASSERT_NE(done, nullptr) << "the editor opens";
  EXPECT_TRUE(windowSettlesAt(c.user->duringEditor))
      << "while the editor is open the window is " << window()->geometry().x() << "," << window()->geometry().y() << " "
      << window()->width() << "x" << window()->height();
  // The editor is drawn whole, also where it did not change the window (the first player view
  // in a window has the window made anew under it): its Done button shows in the accent colour.
  const QRect doneArea = rectInWindow(done);
  const QRgb doneEdge = screen().pixel(doneArea.left() + 5, doneArea.center().y());
  EXPECT_TRUE(qBlue(doneEdge) > 200 && qRed(doneEdge) < 60)
      << "the Done button shows as " << QColor(doneEdge).name().toStdString();
  click(done);
  ASSERT_TRUE(sheetsClosed()) << "Done closes the editor";
  EXPECT_TRUE(windowSettlesAt(c.user->bounds))
      << "after the editor the window is " << window()->geometry().x() << "," << window()->geometry().y() << " "
      << window()->width() << "x" << window()->height();
}

std::vector<EditorCase> editorCases() {
  std::vector<EditorCase> cases;
  for (const EditorPlace* editor : {&kImageEditorPlace, &kVideoTrimPlace, &kAudioTrimPlace}) {
    cases.push_back({editor, &kEnlargedWindow});
  }
  // The room an editor asks for, and the exact way back (one editor stands for all: they share it).
  cases.push_back({&kVideoTrimPlace, &kStartUpWindow});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorWindowTest, ::testing::ValuesIn(editorCases()),
                         [](const ::testing::TestParamInfo<EditorCase>& info) {
                           return std::string(info.param.editor->name) + info.param.user->name;
                         });

// In an enlarged window the page takes all the room beside the sidebar: the home page's content
// and a tool page's scrolling area reach the window's right edge, with no blank band beside them.
TEST_F(WindowTest, PagesUseTheWidthTheWindowHas) {
  const QRect enlarged(40, 30, 1300, 900);
  ASSERT_TRUE(setBoundsAsTheUser(enlarged));
  struct Page {
    const char* name;
    std::function<void()> show;
    const char* className;  // the page's part that must span the width
  };
  const Page pages[] = {
      {"home page", [] {}, "HomeScreenPage"},
      {"tool page", [this] { openTool(QStringLiteral("videoCompressor")); }, "SliverScrollView"},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    page.show();
    waitForStillScreen();
    const QList<QWidget*> parts = screen_driver::findVisibleByClass(window(), QString::fromLatin1(page.className));
    ASSERT_FALSE(parts.isEmpty());
    const QRect part = rectInWindow(parts.first());
    // A few pixels of room stay for the outline the page draws while files are dragged over it.
    EXPECT_LE(part.left(), MyScaffold::kSidebarWidth + 4);
    EXPECT_GE(part.right(), window()->width() - 1 - 4)
        << "the page ends " << window()->width() - 1 - part.right() << " pixels before the window's edge";
    // What the user sees near the right edge, half-way down: the page, not the window behind it.
    const QImage shown = screen();
    const QColor background = ThemeProvider::of(parts.first()).background;
    const QRgb pixel = shown.pixel(window()->width() - 20, window()->height() / 2);
    EXPECT_LE(std::abs(qRed(pixel) - background.red()) + std::abs(qGreen(pixel) - background.green()) +
                  std::abs(qBlue(pixel) - background.blue()),
              6)
        << "the right edge shows " << QColor(pixel).name().toStdString() << ", the page's background is "
        << background.name().toStdString();
  }
}

// A solid block on the sidebar, in a colour nothing of the program draws, so the blurred
// picture behind a dialog shows where the block is.
class BackdropBlock : public QWidget {
 public:
  explicit BackdropBlock(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

  // Whether the window's picture shows the block (blurred and dimmed, but its own colour) at
  // `at`, window coordinates.
  static bool shownAt(const QImage& screen, QPoint at) {
    const QRgb pixel = screen.pixel(at);
    return qRed(pixel) - qGreen(pixel) > 50 && qBlue(pixel) - qGreen(pixel) > 50;
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(255, 0, 255)); }
};

// The dimmed, blurred picture behind a dialog is the page as it is now: after the window
// changed size under the dialog (the user resized it, or an editor opened over the dialog and
// closed), it shows the page at the window's new size, never a picture of the old size
// stretched over it.
TEST_F(WindowTest, TheBackdropOfADialogShowsThePageAsItIs) {
  auto* sidebar = window()->findChild<QWidget*>(QStringLiteral("scaffoldSidebar"));
  ASSERT_NE(sidebar, nullptr);
  // Beside the dialog's card at every window size; the sidebar keeps its place as the window grows.
  auto* block = new BackdropBlock(sidebar);
  block->setGeometry(20, 380, 160, 120);
  block->show();
  block->raise();
  const QPoint blockCentre = rectInWindow(block).center();
  const QString clip = fixtures::videoWithTone(mediaFolder(), "opened clip.mp4", 3.0);
  openWithProgram(clip);
  ASSERT_TRUE(waitUntil([&] { return !findVisibleText(window(), QStringLiteral("Trim")).isEmpty(); }))
      << "the opened-file dialog shows";
  waitForStillScreen();
  ASSERT_TRUE(BackdropBlock::shownAt(screen(), blockCentre)) << "the backdrop shows the page";

  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const QRect startUp = window()->geometry();
  const Change changes[] = {
      {"the user enlarges the window", [&] { ASSERT_TRUE(setBoundsAsTheUser(QRect(40, 30, 1300, 900))); }},
      {"the user makes it smaller again", [&] { ASSERT_TRUE(setBoundsAsTheUser(startUp)); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    change.apply();
    waitForStillScreen();
    const QImage shown = screen();
    if (!BackdropBlock::shownAt(shown, blockCentre)) keepScreen(QStringLiteral("onscreen_stale_backdrop"));
    EXPECT_TRUE(BackdropBlock::shownAt(shown, blockCentre))
        << "the backdrop shows " << QColor(shown.pixel(blockCentre)).name().toStdString()
        << " where the page has the block";
  }
}

// At the window's start-up size the metadata form stands inside the window: its "Done" and
// artwork buttons in view, and the rows that do not fit scroll up from under its bottom edge,
// the last one included.
TEST_F(WindowTest, TheMetadataFormFitsTheWindow) {
  const QString song = fixtures::mp3WithCover(mediaFolder(), "song with cover.mp3", 2.0);
  openToolWith(QStringLiteral("audioMetadata"), song);
  if (HasFatalFailure()) return;
  ASSERT_EQ(window()->size(), kNormalWindowSize);
  QWidget* link = window()->findChild<QWidget*>(QStringLiteral("changeMetadata"));
  ASSERT_TRUE(link && link->isVisible()) << "the row offers \"Change metadata\"";
  click(link);
  QWidget* form = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    form = topOverlayContent();
    return form && form->objectName() == QLatin1String("audioMetadataForm");
  })) << "the form opens";
  waitForStillScreen();

  // Inside the window, clear of its rounded bottom corners.
  const QRect inside = window()->rect().adjusted(0, 0, 0, -12);
  const QRect formArea = rectInWindow(form);
  EXPECT_TRUE(inside.contains(formArea)) << "the form spans " << formArea.top() << " to " << formArea.bottom()
                                         << " in a window " << window()->height() << " high";
  for (const QString& button : {QStringLiteral("Add/Change"), QStringLiteral("Remove artwork")}) {
    const QList<QWidget*> found = findVisibleText(form, button);
    ASSERT_FALSE(found.isEmpty()) << button.toStdString();
    EXPECT_TRUE(formArea.contains(rectInWindow(found.first()))) << button.toStdString() << " is in view";
  }

  // The last row comes into view when the rows are scrolled to their end.
  auto* scroll = form->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  waitForStillScreen();
  const QList<QWidget*> comments = findVisibleText(form, QStringLiteral("Comments"));
  ASSERT_FALSE(comments.isEmpty());
  QWidget* lastRow = comments.first()->parentWidget();
  const QRect lastRowArea = rectInWindow(lastRow);
  EXPECT_TRUE(rectInWindow(scroll->viewport()).contains(lastRowArea)) << "the last row scrolls into view";
  EXPECT_TRUE(inside.contains(lastRowArea)) << "the last row ends at " << lastRowArea.bottom();

  QWidget* done = form->findChild<QWidget*>(QStringLiteral("formBar"));
  ASSERT_NE(done, nullptr);
  EXPECT_TRUE(formArea.contains(rectInWindow(done))) << "the bar with \"Done\" is in view";
}

}  // namespace
