// What the screen tells the user, looked at on the real program under X: a padding colour chosen
// shows on its swatch, the colour square follows a typed code, a dimmed field of the opened-file
// dialog is drawn at all, and a toast leaves that dialog's header and controls in view.

#include <algorithm>
#include <cstdlib>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <gtest/gtest.h>

#include "onscreen/onscreen_program.h"
#include "providers/task_provider.h"
#include "providers/tools/video/video_resizer_tasks.h"
#include "support/media_fixtures.h"
#include "support/screen_driver.h"
#include "support/wait.h"
#include "tervik_app.h"
#include "utils/helpers.h"
#include "widgets/accent_line_edit.h"
#include "widgets/color_picker.h"
#include "widgets/color_picker_panel.h"
#include "widgets/my_color_picker.h"
#include "widgets/my_text_field.h"
#include "widgets/overlay_layer.h"
#include "widgets/toast.h"

namespace {

using namespace onscreen_test;
using screen_driver::changedShare;
using screen_driver::click;
using screen_driver::dropFiles;
using screen_driver::findVisibleByClass;
using screen_driver::findVisibleText;
using screen_driver::findVisibleTextContaining;
using screen_driver::pressKey;
using screen_driver::rectInWindow;
using screen_driver::typeText;
using test_support::waitUntil;

QString textsClip(const QString& dir) {
  const QString path = QDir(dir).filePath("padded clip.mp4");
  const bool made =
      fixtures::runTool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                   "smptebars=size=320x180:rate=5", "-t", "1", "-pix_fmt", "yuv420p", path});
  return made ? path : QString();
}

// How far two colours are apart, channel by channel.
int textsColourDistance(QColor a, QColor b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The share of pixels in `area` that differ from its top-left pixel (what is drawn on a plain fill).
double textsDrawnShare(const QImage& shot, const QRect& area) {
  const QRect inside = area.intersected(shot.rect());
  if (inside.isEmpty()) return 0;
  const QColor fill = shot.pixelColor(inside.topLeft());
  int drawn = 0;
  int all = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      ++all;
      if (textsColourDistance(shot.pixelColor(x, y), fill) > 20) ++drawn;
    }
  }
  return static_cast<double>(drawn) / all;
}

class TextsOnScreenTest : public OnscreenProgram {
 protected:
  // The video resizer with one clip, and its padding chooser's colour panel opened through "Solid color".
  void openPaddingPanel() {
    openTool(QStringLiteral("videoResizer"));
    const QString clip = textsClip(mediaFolder());
    ASSERT_FALSE(clip.isEmpty());
    ASSERT_TRUE(dropFiles(app(), {clip}));
    ASSERT_TRUE(waitUntil([&] { return !findVisibleText(window(), QFileInfo(clip).fileName()).isEmpty(); }));
    waitForStillScreen();
    ASSERT_EQ(resizer()->defaults.fit, QStringLiteral("blur"));
    click(paddingSwatch());
    // The menu takes a choice once it has opened.
    ASSERT_TRUE(waitUntil([&] { return !findVisibleText(window(), QStringLiteral("Solid color")).isEmpty(); }));
    waitForStillScreen();
    ASSERT_TRUE(clickText(QStringLiteral("Solid color")));
    const bool open = waitUntil([&] { return ColorPanel::openIn(window()) != nullptr; });
    if (!open) keepScreen(QStringLiteral("texts_no_panel"));
    ASSERT_TRUE(open) << "\"Solid color\" opens the colour panel";
    waitForStillScreen();
  }

  VideoResizerTasks* resizer() const { return provider()->tool<VideoResizerTasks>(); }

  // The page's own chooser (the file's compact one is folded away in its row).
  QWidget* paddingSwatch() const {
    const QList<QWidget*> choosers = findVisibleByClass(app(), "MyColorPicker");
    auto* chooser = choosers.isEmpty() ? nullptr : qobject_cast<MyColorPicker*>(choosers.first());
    return chooser ? chooser->swatch() : nullptr;
  }

  // The opened-file dialog for a picture, loaded.
  QWidget* openPictureDialog() {
    const QString picture = fixtures::stillImage(mediaFolder(), "opened picture.png", QSize(400, 281));
    openWithProgram(picture);
    const bool loaded = waitUntil([&] { return findVisibleTextContaining(window(), "Tool(s)") != nullptr; });
    EXPECT_TRUE(loaded) << "the dialog loads the picture";
    waitForStillScreen();
    return loaded ? topOverlayContent() : nullptr;
  }
};

}  // namespace

TEST_F(TextsOnScreenTest, SolidColorTakesAtOnceAndTheSwatchShowsTheColour) {
  openPaddingPanel();
  if (HasFatalFailure()) return;
  // Closed without picking anything.
  pressKey(window(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return ColorPanel::openIn(window()) == nullptr; }));
  waitForStillScreen();
  const QString fit = resizer()->defaults.fit.value_or(QString());
  ASSERT_TRUE(colorFromHex(fit).has_value()) << "the padding is a colour now, not " << fit.toStdString();
  QWidget* swatch = paddingSwatch();
  ASSERT_NE(swatch, nullptr);
  const QImage shot = screen();
  const QRect box = rectInWindow(swatch);
  EXPECT_LE(textsColourDistance(shot.pixelColor(box.center()), *colorFromHex(fit)), 8) << "the swatch shows it";
  EXPECT_TRUE(findVisibleText(swatch, QStringLiteral("Blur")).isEmpty());
  if (HasFailure()) keepScreen(QStringLiteral("texts_padding_swatch"));
}

TEST_F(TextsOnScreenTest, TheColourSquareFollowsAWholeCodeAsItIsTyped) {
  openPaddingPanel();
  if (HasFatalFailure()) return;
  ColorPanel* panel = ColorPanel::openIn(window());
  ASSERT_NE(panel, nullptr);
  click(panel->hexField()->editor());
  panel->hexField()->editor()->selectAll();
  typeText(window(), QStringLiteral("#00FF00"));
  waitForStillScreen();
  const QImage shot = screen();
  // The square's right edge is the hue (clear of the thumb in its corner); a whole code is the
  // value as it is typed, as a number is.
  const QRect area = rectInWindow(panel->picker()->area());
  const QColor edge = shot.pixelColor(area.right() - 2, area.top() + 24);
  EXPECT_TRUE(edge.green() > 150 && edge.red() < 60 && edge.blue() < 60) << edge.name().toStdString();
  EXPECT_EQ(resizer()->defaults.fit, QStringLiteral("#00FF00")) << "a whole code typed is the value";
  if (HasFailure()) keepScreen(QStringLiteral("texts_square_follows"));
  // Closed with Escape: the whole code typed stays.
  pressKey(window(), Qt::Key_Escape);
  EXPECT_TRUE(waitUntil([&] { return ColorPanel::openIn(window()) == nullptr; }));
  EXPECT_EQ(resizer()->defaults.fit, QStringLiteral("#00FF00"));
}

TEST_F(TextsOnScreenTest, TheDialogsResizerShowsItsDimmedHeightLabel) {
  QWidget* dialog = openPictureDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(clickText(QStringLiteral("Resizer")));
  ASSERT_TRUE(waitUntil([&] { return !findVisibleText(dialog, QStringLiteral("Height:")).isEmpty(); }));
  waitForStillScreen();
  const QImage shot = screen();
  for (const char* label : {"Width:", "Height:"}) {
    const QList<QWidget*> found = findVisibleText(dialog, QString::fromLatin1(label));
    ASSERT_FALSE(found.isEmpty()) << label;
    EXPECT_GT(textsDrawnShare(shot, rectInWindow(found.first())), 0.03) << label << " is drawn on the screen";
  }
  if (HasFailure()) keepScreen(QStringLiteral("texts_dialog_height"));
}

TEST_F(TextsOnScreenTest, AToastLeavesTheDialogsHeaderAndControlsInView) {
  QWidget* dialog = openPictureDialog();
  ASSERT_NE(dialog, nullptr);
  const QImage before = screen();
  const QList<QWidget*> tiles = findVisibleByClass(dialog, "InputFileTile");
  ASSERT_FALSE(tiles.isEmpty());
  const QRect header = rectInWindow(tiles.first());
  const OverlayHandle toast =
      showErrorMessage(dialog, QStringLiteral("1 file is not an image file: an animation of a dancing cat.gif."));
  waitForStillScreen();
  const QImage after = screen();
  auto* card = qobject_cast<Toast*>(toast.layer()->content());
  ASSERT_NE(card, nullptr);
  const QRect shown = card->cardRect().translated(rectInWindow(card).topLeft());
  EXPECT_GT(changedShare(before, after, shown.adjusted(10, 10, -10, -10)), 0.5) << "the toast is on the screen";
  EXPECT_FALSE(shown.intersects(header));
  EXPECT_EQ(changedShare(before, after, header), 0.0) << "the file's name and facts stay in view";
  QList<QWidget*> controls = findVisibleByClass(dialog, "Accordion");
  controls += findVisibleText(dialog, QStringLiteral("Edit"));
  ASSERT_GE(controls.size(), 4);
  for (QWidget* control : controls) {
    EXPECT_FALSE(shown.intersects(rectInWindow(control))) << control->metaObject()->className();
  }
  if (HasFailure()) keepScreen(QStringLiteral("texts_toast_over_dialog"));
  toast.close();
}
