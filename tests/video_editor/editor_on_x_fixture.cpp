/*
 * Shows the real editor page in a window on an X server and supplies generated clips and a pixel
 * check for its preview. Setup skips the test on other platforms and otherwise prepares TaskHelper
 * with the real tools before a test opens the page. The fixture owns the window and drops it
 * before the base teardown.
 */
#include "video_editor/editor_on_x_fixture.h"

#include <utility>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <QTest>

#include "providers/video_editor_provider.h"
#include "screens/video_editor/video_editor.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "utils/task_helper/task_helper.h"
#include "widgets/overlay_layer.h"

namespace editor_test {

namespace {

QCoro::Task<void> onXNoResize() { co_return; }

}  // namespace

bool onXServer() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

QString bars(const QString& dir, const QString& name, QSize size, double seconds) {
  const QString path = QDir(dir).filePath(name);
  const QStringList args{
      "-hide_banner",
      "-loglevel",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      QStringLiteral("smptebars=size=%1x%2:rate=25:duration=%3").arg(size.width()).arg(size.height()).arg(seconds),
      "-c:v",
      "libx264",
      "-preset",
      "ultrafast",
      "-pix_fmt",
      "yuv420p",
      path};
  return fixtures::runTool("/usr/bin/ffmpeg", args) ? path : QString();
}

bool previewDrawn(QWidget* preview) {
  const QImage picture = preview->grab().toImage();
  const int y = picture.height() / 2;
  // Samples every eighth pixel of the middle row and needs at least five brighter than 60, so a
  // few stray light pixels don't count as a picture. A preview narrower than 33 pixels has too few
  // samples to pass.
  int lit = 0;
  for (int x = 0; x < picture.width(); x += 8) lit += qGray(picture.pixel(x, y)) > 60 ? 1 : 0;
  return lit > 4;
}

void EditorOnXTest::SetUp() {
  EditorTest::SetUp();
  // The skip returns from here after the base setup has run; TearDown still follows, with no
  // window to drop.
  if (!onXServer()) GTEST_SKIP() << "needs an X display (xvfb-run with QT_QPA_PLATFORM=xcb)";
  test_support::awaitTask(
      TaskHelper::instance().initialize(folder("support"), "/usr/bin/ffmpeg", "/usr/bin/convert", QDir::tempPath()));
}

void EditorOnXTest::TearDown() {
  window.reset();
  EditorTest::TearDown();
}

PlaygroundUi::VideoEditor* EditorOnXTest::show(std::optional<VideoEditorOptions> document, const Fh& set) {
  window = std::make_unique<ThemeProvider>(set);
  window->resize(1000, 730);
  auto* page = new PlaygroundUi::VideoEditor(
      std::make_unique<VideoEditorProvider>(std::move(document), VideoEditorServices::standard(nullptr)),
      [](VideoEditorOptions) {}, [] {}, [] { return onXNoResize(); });
  auto* sheet = new OverlayLayer(window.get(), OverlayLayer::Barrier::blocking, page);
  sheet->setContentPlacer([](QSize size) { return QRect(QPoint(0, 0), size); });
  window->show();
  sheet->open();
  // An expectation rather than an assertion, because gtest's fatal assertions need a void
  // function; the page is returned even when the window was not exposed in time.
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  return page;
}

}  // namespace editor_test
