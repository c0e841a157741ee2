#pragma once

#include <algorithm>
#include <memory>

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include "host/main_window.h"

class TaskProvider;
class TervikApp;

namespace onscreen_test {

// The programs that came to this process (a child subreaper) when their parent ended: the ones
// that still run once those ending on their own have ended (10 s at most) are named
// ("<pid>: <command line>") and killed, every one is collected. This process's own orphan guard
// is none of them.
QStringList takeLeftPrograms();

// Stores what a finished first start leaves in the settings of the data folder that
// XDG_DATA_HOME names now: `magick` (the real convert), `ffmpeg` (with the ffprobe beside it), no
// reports.
void storeFinishedSetup(const QString& ffmpeg = QStringLiteral("/usr/bin/ffmpeg"),
                        const QString& magick = QStringLiteral("/usr/bin/convert"));

// A patch of the page: a plain widget in the page's layer of the window (under every overlay)
// that paints a checkerboard of single magenta and green pixels, which nothing of the program
// draws (a gradient through magenta or green never alternates from pixel to pixel), and counts
// the presses that reach it.
class PageProbe : public QWidget {
 public:
  explicit PageProbe(QWidget* page);
  // Covers `windowRect` (window coordinates, as far as the page reaches) and comes to the top of
  // the page's own widgets.
  void cover(const QRect& windowRect);
  int presses() const { return _presses; }
  // The part of the patch that the window shows now (window coordinates).
  QRect visibleArea() const;

  // How many pixels of `screen` (the window's picture) within `area` show the checkerboard.
  static int shownPixels(const QImage& screen, const QRect& area);
  // How many there are when nothing covers `area`.
  static int allPixels(const QRect& area) { return std::max(0, area.width() - 1) * std::max(0, area.height()); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int _presses = 0;
};

// The real program under the X server: the host window, the App loaded by its view controller
// and started with the real ffmpeg and convert, showing the home window. One per test.
class OnscreenProgram : public ::testing::Test {
 public:
  QWidget* window() const;
  TervikApp* app() const;
  TaskProvider* provider() const;
  // A folder of the test's own for media it makes.
  QString mediaFolder() const;

  // Shows the tool page `toolId` as its sidebar entry does.
  void openTool(const QString& toolId);
  // Offers `path` as a file opened with the program is offered.
  void openWithProgram(const QString& path);
  // The content of the topmost open overlay layer (dialog, sheet, menu), or null.
  QWidget* topOverlayContent() const;
  // A new playground from the playgrounds page with `file` dropped on it; answers the editor
  // page once the file is in (null, with a failure, when it did not get there).
  QWidget* openNewPlayground(const QString& file);

  // The window's picture as the screen shows it.
  QImage screen() const;
  // Keeps the window's picture as `name`.png in TERVIK_GALLERY_DIR, when that is set, to look at
  // what a failed check saw.
  void keepScreen(const QString& name) const;
  // Waits until the screen stays still (animations have ended).
  void waitForStillScreen(int timeoutMs = 5000) const;

  // Clicks the visible widget that reads `text` on the topmost overlay (or the window), waiting
  // for it to appear; fails the test when it does not.
  bool clickText(const QString& text, int timeoutMs = 10000);

 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  std::unique_ptr<MainWindow> _window;
  QPointer<TervikApp> _app;
  QString _media;
};

}  // namespace onscreen_test
