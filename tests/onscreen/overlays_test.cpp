// Every overlay, sheet and editor that covers a page, opened over the real home window under X:
// nothing of the page shows through it, and each way a user closes it leaves nothing of it on
// the window and gives the page its clicks back. A checkered patch laid on the page under the
// overlay's place shows both: hidden while the overlay is open, whole once it is gone, and it
// counts the click that reaches it.

#include <functional>
#include <ostream>
#include <vector>

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <gtest/gtest.h>

#include "onscreen/onscreen_program.h"
#include "support/media_fixtures.h"
#include "support/screen_driver.h"
#include "support/wait.h"
#include "tervik_app.h"
#include "widgets/editor_registry.h"
#include "widgets/overlay_layer.h"

namespace {

using namespace onscreen_test;
using screen_driver::click;
using screen_driver::clickAt;
using screen_driver::dropFiles;
using screen_driver::findVisibleByClass;
using screen_driver::findVisibleText;
using screen_driver::findVisibleTextContaining;
using screen_driver::pressKey;
using screen_driver::rectInWindow;
using screen_driver::typeText;
using test_support::waitUntil;

enum class Close {
  escape,
  clickOutside,
  hexEnterThenOutside,  // a colour typed into the panel's hex field, then a click elsewhere
  hexEnterThenEscape,
  squareThenOutside,  // a click inside the colour square, then a click elsewhere
  chooseBlur,  // the menu's "Blur" entry
  ownButtonBack,  // the page's own back link
  ownButtonClose,
};

const char* closeName(Close close) {
  switch (close) {
    case Close::escape:
      return "Escape";
    case Close::clickOutside:
      return "ClickOutside";
    case Close::hexEnterThenOutside:
      return "HexEnterThenClickOutside";
    case Close::hexEnterThenEscape:
      return "HexEnterThenEscape";
    case Close::squareThenOutside:
      return "SquareClickThenClickOutside";
    case Close::chooseBlur:
      return "ChooseBlur";
    case Close::ownButtonBack:
      return "BackButton";
    case Close::ownButtonClose:
      return "CloseButton";
  }
  return "";
}

class OverlaysTest;

// One screen that covers a page, and how a user opens it.
struct OverlayScreen {
  const char* name;
  std::function<void(OverlaysTest&)> open;
};

struct OverlayCase {
  const OverlayScreen* screen;
  Close close;
};

// A short clip of colour bars with a tone, for the overlays that show or list a video.
QString overlaysBarsClip(const QString& dir, const QString& name) {
  const QString path = QDir(dir).filePath(name);
  const bool made =
      fixtures::runTool("ffmpeg", {"-hide_banner", "-loglevel", "error",   "-y",
                                   "-f",           "lavfi",     "-i",      "smptebars=size=320x240:rate=25:duration=4",
                                   "-f",           "lavfi",     "-i",      "sine=frequency=440:duration=4",
                                   "-shortest",    "-c:v",      "libx264", "-preset",
                                   "ultrafast",    "-pix_fmt",  "yuv420p", "-c:a",
                                   "aac",          path});
  return made ? path : QString();
}

// A still of the same colour bars.
QString overlaysBarsStill(const QString& dir, const QString& name) {
  const QString path = QDir(dir).filePath(name);
  const bool made = fixtures::runTool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                 "smptebars=size=400x300:rate=1", "-frames:v", "1", path});
  return made ? path : QString();
}

void PrintTo(const OverlayCase& c, std::ostream* out) { *out << c.screen->name << ", " << closeName(c.close); }

QSet<QWidget*> windowChildren(QWidget* window) {
  QSet<QWidget*> shown;
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isVisible()) shown.insert(child);
  }
  return shown;
}

bool isOpenOverlay(QWidget* widget) {
  if (!widget->isVisible()) return false;
  if (auto* layer = qobject_cast<OverlayLayer*>(widget)) return !layer->isClosed();
  return true;
}

class OverlaysTest : public OnscreenProgram, public ::testing::WithParamInterface<OverlayCase> {
 public:
  // The newest open overlay on the window that was not there before the test opened anything.
  QWidget* newestOverlay() const {
    QWidget* newest = nullptr;
    for (QWidget* child : window()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!_pageLayer.contains(child) && isOpenOverlay(child)) newest = child;
    }
    return newest;
  }

  // Waits for an overlay other than `previous` to open.
  QWidget* waitForOverlay(QWidget* previous = nullptr) {
    QWidget* found = nullptr;
    waitUntil([&] {
      found = newestOverlay();
      return found && found != previous;
    });
    waitForStillScreen();
    return found;
  }

  // A tool page with one dropped file, then the colour chooser of its padding or background.
  void openColourPanel(const QString& tool, const QString& file, const std::function<void()>& showSwatch = {}) {
    openTool(tool);
    ASSERT_TRUE(dropFiles(app(), {file})) << "the page takes dropped files";
    const QString name = QFileInfo(file).fileName();
    const bool listed = waitUntil([&] { return !findVisibleText(window(), name).isEmpty(); });
    if (!listed) keepScreen(QStringLiteral("onscreen_file_not_listed"));
    ASSERT_TRUE(listed) << "the file is listed";
    waitForStillScreen();
    if (showSwatch) showSwatch();
    QWidget* swatch = nullptr;
    for (QWidget* w : findVisibleByClass(app(), "ColorPicker")) {
      const QString cls = w->metaObject()->className();
      if (!cls.contains("Panel") && cls != QLatin1String("ColorPicker")) {
        swatch = w;
        break;
      }
    }
    if (!swatch) keepScreen(QStringLiteral("onscreen_no_swatch"));
    ASSERT_NE(swatch, nullptr) << "the page shows a colour swatch";
    click(swatch);
    QWidget* first = waitForOverlay();
    ASSERT_NE(first, nullptr) << "the swatch opens something";
    // The padding choosers ask "Blur" or "Solid color" first.
    if (!findVisibleText(window(), QStringLiteral("Solid color")).isEmpty()) {
      ASSERT_TRUE(clickText(QStringLiteral("Solid color")));
      ASSERT_NE(waitForOverlay(first), nullptr) << "\"Solid color\" opens the panel";
    }
  }

  void openPaddingMenu() {
    openTool(QStringLiteral("videoResizer"));
    const QString clip = overlaysBarsClip(mediaFolder(), "menu clip.mp4");
    ASSERT_TRUE(dropFiles(app(), {clip}));
    ASSERT_TRUE(waitUntil([&] { return !findVisibleText(window(), "menu clip.mp4").isEmpty(); }));
    waitForStillScreen();
    const QList<QWidget*> swatches = findVisibleByClass(app(), "MyColorPicker");
    ASSERT_FALSE(swatches.isEmpty());
    click(swatches.first());
    ASSERT_TRUE(waitUntil([&] { return !findVisibleText(window(), "Solid color").isEmpty(); }));
    waitForStillScreen();
  }

  // The opened-file dialog for `file`, once loaded; then the chip `chip` of its tile, if any.
  void openFromDialog(const QString& file, const QString& chip) {
    openWithProgram(file);
    QWidget* dialog = waitForOverlay();
    ASSERT_NE(dialog, nullptr) << "the opened-file dialog shows";
    if (chip.isEmpty()) {
      ASSERT_TRUE(waitUntil([&] { return findVisibleTextContaining(window(), "Tool(s)") != nullptr; }));
      waitForStillScreen();
      return;
    }
    // The editor opens over the dialog, which stays beneath it.
    _page = topOverlayContent();
    _pageLayer = windowChildren(window());
    ASSERT_TRUE(clickText(chip, 30000));
    ASSERT_NE(waitForOverlay(dialog), nullptr) << chip.toStdString() << " opens its editor";
    // The editor has its picture and controls in place.
    waitUntil([&] { return findVisibleTextContaining(window(), "Loading") == nullptr; });
    waitForStillScreen();
  }

  // The playground's export dialog over a playground with one clip.
  void openExportDialog() {
    const QString clip = overlaysBarsClip(mediaFolder(), "export me.mp4");
    QWidget* editor = openNewPlayground(clip);
    ASSERT_NE(editor, nullptr);
    // The editor page itself belongs to the page's layer from here on.
    _pageLayer = windowChildren(window());
    _page = editor;
    QWidget* button = window()->findChild<QWidget*>(QStringLiteral("exportButton"));
    ASSERT_TRUE(button && button->isVisible()) << "the editor shows its export button";
    click(button);
    ASSERT_NE(waitForOverlay(), nullptr) << "the export dialog opens";
  }

  // What lies under the overlay: the home window, or the editor page an overlay opened over.
  QWidget* page() const { return _page ? _page.data() : app(); }

 protected:
  void SetUp() override {
    OnscreenProgram::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    _pageLayer = windowChildren(window());
  }

  QSet<QWidget*> _pageLayer;
  QPointer<QWidget> _page;
};

// The overlay's opaque rectangle in window coordinates, without its rounded corners and the
// window's own title strip.
QRect opaqueArea(QWidget* overlay) {
  QWidget* shown = overlay;
  if (auto* layer = qobject_cast<OverlayLayer*>(overlay)) shown = layer->content() ? layer->content() : overlay;
  QRect area = rectInWindow(shown).adjusted(8, 8, -8, -8);
  area.setTop(std::max(area.top(), 30));
  return area.intersected(overlay->window()->rect().adjusted(12, 0, -12, -12));
}

const OverlayScreen kMergerPanel{"MergerPaddingPanel", [](OverlaysTest& t) {
                                   const QString a = overlaysBarsClip(t.mediaFolder(), "first clip.mp4");
                                   t.openColourPanel(QStringLiteral("videoMerger"), a);
                                 }};
const OverlayScreen kResizerPanel{"VideoResizerPaddingPanel", [](OverlaysTest& t) {
                                    const QString a = overlaysBarsClip(t.mediaFolder(), "resize me.mp4");
                                    t.openColourPanel(QStringLiteral("videoResizer"), a);
                                  }};
const OverlayScreen kImageResizerPanel{"ImageResizerBackgroundPanel", [](OverlaysTest& t) {
                                         const QString a = overlaysBarsStill(t.mediaFolder(), "photo.png");
                                         // The padding shows while both width and height are given.
                                         t.openColourPanel(QStringLiteral("imageResizer"), a, [&t] {
                                           QWidget* sizes = t.window()->findChild<QWidget*>("sizeRow");
                                           ASSERT_NE(sizes, nullptr);
                                           const QList<QWidget*> boxes = findVisibleByClass(sizes, "Button");
                                           ASSERT_EQ(boxes.size(), 2) << "width and height each have a box";
                                           click(boxes.last());
                                           t.waitForStillScreen();
                                         });
                                       }};
const OverlayScreen kPaddingMenu{"PaddingMenu", [](OverlaysTest& t) { t.openPaddingMenu(); }};
const OverlayScreen kOpenedFileDialog{"OpenedFileDialog", [](OverlaysTest& t) {
                                        const QString a = overlaysBarsClip(t.mediaFolder(), "opened.mp4");
                                        t.openFromDialog(a, {});
                                      }};
const OverlayScreen kImageEditor{"ImageEditor", [](OverlaysTest& t) {
                                   const QString a = overlaysBarsStill(t.mediaFolder(), "edit me.png");
                                   t.openFromDialog(a, QStringLiteral("Edit"));
                                 }};
const OverlayScreen kVideoTrimEditor{"VideoTrimEditor", [](OverlaysTest& t) {
                                       const QString a = overlaysBarsClip(t.mediaFolder(), "trim me.mp4");
                                       t.openFromDialog(a, QStringLiteral("Trim"));
                                     }};
const OverlayScreen kAudioTrimEditor{"AudioTrimEditor", [](OverlaysTest& t) {
                                       const QString a = fixtures::audioOnly(t.mediaFolder(), "trim me.mp3");
                                       t.openFromDialog(a, QStringLiteral("Trim"));
                                     }};

const OverlayScreen kVideoPlayer{"VideoPlayerScreen", [](OverlaysTest& t) {
                                   const QString a = overlaysBarsClip(t.mediaFolder(), "play me.mp4");
                                   ASSERT_TRUE(EditorRegistry::instance().openVideoPlayer(t.app(), a));
                                   ASSERT_NE(t.waitForOverlay(), nullptr);
                                 }};
const OverlayScreen kExportDialog{"PlaygroundExportDialog", [](OverlaysTest& t) { t.openExportDialog(); }};

std::vector<OverlayCase> overlayCases() {
  std::vector<OverlayCase> cases;
  for (const OverlayScreen* panel : {&kMergerPanel, &kResizerPanel, &kImageResizerPanel}) {
    for (Close close : {Close::escape, Close::clickOutside, Close::hexEnterThenOutside, Close::hexEnterThenEscape,
                        Close::squareThenOutside}) {
      cases.push_back({panel, close});
    }
  }
  for (Close close : {Close::escape, Close::clickOutside, Close::chooseBlur}) cases.push_back({&kPaddingMenu, close});
  for (Close close : {Close::escape, Close::clickOutside}) cases.push_back({&kOpenedFileDialog, close});
  for (Close close : {Close::escape, Close::clickOutside}) cases.push_back({&kExportDialog, close});
  for (Close close : {Close::escape, Close::ownButtonClose}) cases.push_back({&kVideoPlayer, close});
  cases.push_back({&kImageEditor, Close::ownButtonBack});
  cases.push_back({&kVideoTrimEditor, Close::ownButtonClose});
  cases.push_back({&kAudioTrimEditor, Close::ownButtonClose});
  return cases;
}

TEST_P(OverlaysTest, CoversThePageAndGoesWithoutATrace) {
  const OverlayCase& c = GetParam();
  c.screen->open(*this);
  if (HasFatalFailure()) return;
  QPointer<QWidget> overlay = newestOverlay();
  ASSERT_NE(overlay, nullptr) << "something opened";
  const QRect area = opaqueArea(overlay);
  ASSERT_FALSE(area.isEmpty());

  auto* probe = new PageProbe(page());
  probe->cover(area);
  waitForStillScreen();
  const QImage open = screen();
  // Glass (the menus) may take a tint from the page, but no pixel of the page shows as it is.
  EXPECT_EQ(PageProbe::shownPixels(open, probe->visibleArea()), 0) << "the page shows through the overlay";
  if (PageProbe::shownPixels(open, probe->visibleArea()) > 0) keepScreen(QStringLiteral("onscreen_shows_through"));

  QWidget* win = window();
  const QPoint outside(win->width() / 2, 12);
  switch (c.close) {
    case Close::escape:
      pressKey(win, Qt::Key_Escape);
      break;
    case Close::clickOutside:
      clickAt(win, outside);
      break;
    case Close::hexEnterThenOutside:
    case Close::hexEnterThenEscape: {
      QLineEdit* hex = overlay ? overlay->findChild<QLineEdit*>() : nullptr;
      ASSERT_NE(hex, nullptr) << "the panel has a hex field";
      click(hex);
      ASSERT_TRUE(waitUntil([&] { return hex->hasFocus(); })) << "the hex field takes the focus";
      pressKey(win, Qt::Key_A, Qt::ControlModifier);
      typeText(win, QStringLiteral("#3366AA"));
      pressKey(win, Qt::Key_Return);
      waitForStillScreen();
      if (c.close == Close::hexEnterThenOutside) {
        clickAt(win, outside);
      } else {
        pressKey(win, Qt::Key_Escape);
      }
      break;
    }
    case Close::squareThenOutside: {
      ASSERT_TRUE(overlay);
      const QRect panel = rectInWindow(overlay);
      clickAt(win, panel.topLeft() + QPoint(panel.width() * 2 / 3, 50));
      waitForStillScreen();
      clickAt(win, outside);
      break;
    }
    case Close::chooseBlur:
      ASSERT_TRUE(clickText(QStringLiteral("Blur")));
      break;
    case Close::ownButtonBack:
      ASSERT_TRUE(clickText(QStringLiteral("Back")));
      break;
    case Close::ownButtonClose:
      ASSERT_TRUE(clickText(QStringLiteral("Close")));
      break;
  }

  // The patch must come back whole: nothing of the overlay may stay where it was.
  const auto shown = [&] { return PageProbe::shownPixels(screen(), probe->visibleArea()); };
  const bool gone = waitUntil([&] { return shown() == PageProbe::allPixels(probe->visibleArea()); });
  if (!gone) keepScreen(QStringLiteral("onscreen_left_on_the_window"));
  EXPECT_TRUE(gone) << "something of the overlay stays on the window after " << closeName(c.close) << " (" << shown()
                    << " of " << PageProbe::allPixels(probe->visibleArea()) << " pixels of the page show)";

  const int pressesBefore = probe->presses();
  clickAt(win, probe->visibleArea().center());
  EXPECT_TRUE(waitUntil([&] { return probe->presses() == pressesBefore + 1; }))
      << "the page takes a click where the overlay was";
}

INSTANTIATE_TEST_SUITE_P(Screens, OverlaysTest, ::testing::ValuesIn(overlayCases()),
                         [](const ::testing::TestParamInfo<OverlayCase>& info) {
                           return std::string(info.param.screen->name) + "_" + closeName(info.param.close);
                         });

}  // namespace
