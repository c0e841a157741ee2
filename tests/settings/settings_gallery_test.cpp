// Renders the settings page in the dark and the light colour set to PNG files, for looking at.
// Runs only when TERVIK_GALLERY_DIR names the folder to write to.

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include "providers/theme_provider.h"
#include "screens/settings/settings_message.h"
#include "screens/settings/settings_page.h"
#include "screens/settings/update_notice.h"
#include "settings/settings_test_support.h"
#include "support/wait.h"
#include "widgets/dialog_box.h"
#include "widgets/overlay_layer.h"

namespace {

QString galleryDir() { return qEnvironmentVariable("TERVIK_GALLERY_DIR"); }

// The window over the opaque window colour, as a desktop without a compositor shows it.
void save(QWidget* window, const Fh& set, const QString& name) {
  // Runs the event loop for a moment, so that the work started by show() can finish before the
  // size is read and the window is grabbed.
  test_support::spin(80);
  // The image is allocated in device pixels: at a ratio of 2, a 640 by 620 window gives 1280 by
  // 1240. Giving the image the same ratio lets the grab be drawn at 0, 0 in logical units.
  QImage shot(window->size() * window->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
  shot.setDevicePixelRatio(window->devicePixelRatio());
  shot.fill(set.window);
  QPainter p(&shot);
  p.drawImage(0, 0, window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
  p.end();
  const QString path = QDir(galleryDir()).filePath(name + (set.isDark() ? "_dark.png" : "_light.png"));
  // A failed ASSERT returns from this helper alone, so the test still goes on to its next picture.
  ASSERT_TRUE(shot.save(path)) << path.toStdString();
}

class SettingsGalleryTest : public settings_test::SettingsTest {
 protected:
  void SetUp() override {
    // The skip returns from SetUp at once: no folder is created and the test body does not run.
    if (galleryDir().isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
    SettingsTest::SetUp();
    QDir().mkpath(galleryDir());
  }
};

TEST_F(SettingsGalleryTest, SettingsPage) {
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    // The first pass leaves outputDir stored, so without this the second pass would not show the
    // page with no folder chosen.
    removeSetting("outputDir");
    putSetting("apptheme", set->isDark() ? QString("dark") : QString("light"));
    {
      ThemeProvider window(*set);
      window.resize(640, 620);
      auto* page = new SettingsPage;
      window.setChild(page);
      window.show();
      save(&window, *set, "settings_page");
    }
    putSetting("outputDir", QString("/home/user/Videos/Converted"));
    putSetting("isoutputDirIsDefault", true);
    putSetting("outputFileName", QString("Timestamp"));
    ThemeProvider window(*set);
    window.resize(640, 1100);
    auto* page = new SettingsPage;
    window.setChild(page);
    window.show();
    save(&window, *set, "settings_page_folder");
    // These two go back to unset for the next pass; outputDir is removed at the head of the loop.
    removeSetting("isoutputDirIsDefault");
    removeSetting("outputFileName");

    window.resize(640, 620);
    openDialogFrame(page, new SettingsMessage(QStringLiteral("Cache cleared successfully!")), true);
    test_support::spin(400);
    save(&window, *set, "settings_message");
    // The message has to be gone before the notice opens, or both would be in the next picture.
    for (OverlayLayer* layer : OverlayLayer::layersOf(&window)) layer->close();
    test_support::spin(300);
    openDialogFrame(page, new UpdateNotice(AppUpdate{"2.4.0", "Tervik 2.4.0", QUrl("https://example.org/r/2.4.0")}),
                    true);
    test_support::spin(400);
    save(&window, *set, "settings_update_notice");
    for (OverlayLayer* layer : OverlayLayer::layersOf(&window)) layer->close();
    test_support::spin(300);
  }
}

}  // namespace
