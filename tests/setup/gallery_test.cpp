// Renders the automatic setup in the dark and the light colour set to PNG files, for looking
// at: the start view, installing with the logs of a real terminal session, the password dialog
// and the error view. Runs only when TERVIK_GALLERY_DIR names the folder to write to.

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "providers/theme_provider.h"
#include "screens/home/shell_button.h"
#include "screens/setup/automatic_setup.h"
#include "screens/setup/get_sudo_pass_dialog.h"
#include "setup/setup_test_support.h"
#include "utils/task_helper/setup_shell.h"
#include "widgets/accent_line_edit.h"
#include "widgets/overlay_layer.h"

namespace {

using setup_test::spin;
using setup_test::waitUntil;

QString galleryDir() { return qEnvironmentVariable("TERVIK_GALLERY_DIR"); }

// The window as a desktop without a compositor shows it: over the opaque window colour.
void save(QWidget* window, const Fh& set, const QString& name) {
  spin(80);
  QImage shot(window->size() * window->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
  shot.setDevicePixelRatio(window->devicePixelRatio());
  shot.fill(set.window);
  const QImage grabbed = window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&shot);
  p.drawImage(0, 0, grabbed);
  p.end();
  const QString path = QDir(galleryDir()).filePath(name + (set.isDark() ? "_dark.png" : "_light.png"));
  ASSERT_TRUE(shot.save(path)) << path.toStdString();
}

// A coloured prompt and an installer that prints in colour and then keeps working.
const char* const kColourfulRc =
    "PS1='\\[\\e[1;32m\\]tester@debian\\[\\e[0m\\]:\\[\\e[1;34m\\]~\\[\\e[0m\\]\\$ '\n";
const char* const kColourfulInstaller =
    "echo 'Checking for the required tools...'\n"
    "printf '\\e[32mPackage manager is ready.\\e[0m\\n'\n"
    "echo 'Installing FFmpeg...'\n"
    "echo 'Reading package lists... Done'\n"
    "printf '\\e[1mThe following NEW packages will be installed:\\e[0m\\n  ffmpeg libavcodec59 libavformat59\\n'\n"
    "printf '\\e[33mGet:1\\e[0m http://deb.debian.org/debian bookworm/main amd64 ffmpeg 7:5.1.6 [1,889 kB]\\n'\n"
    "printf '\\e[36mSetting up ffmpeg (7:5.1.6-0+deb12u1) ...\\e[0m\\n'\n"
    "printf '\\e[1;31mW:\\e[0m Download is performed unsandboxed as root\\n'\n"
    "sleep 30\n";

class SetupGalleryTest : public setup_test::SetupTest {
 protected:
  void SetUp() override {
    if (galleryDir().isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
    SetupTest::SetUp();
    QDir().mkpath(galleryDir());
  }

  void TearDown() override {
    if (galleryDir().isEmpty()) return;
    SetupShell::setInstalledInstallerForTesting(std::nullopt);
    SetupTest::TearDown();
  }

  void open(const Fh& set) {
    window = std::make_unique<ThemeProvider>(set);
    window->resize(810, 620);
    screen = new AutomaticSetup([] {}, *shell, fastWaits());
    window->setChild(screen);
    window->show();
    spin(50);
  }

  void close() {
    for (OverlayLayer* layer : OverlayLayer::layersOf(window.get())) layer->close();
    spin(50);
    window.reset();
    spin(50);
  }

  std::unique_ptr<ThemeProvider> window;
  AutomaticSetup* screen = nullptr;
};

TEST_F(SetupGalleryTest, Views) {
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    // Start view.
    open(*set);
    save(window.get(), *set, "setup_start");

    // Installing, logs shown, a real shell printing in colour.
    QFile rc(QDir(qEnvironmentVariable("HOME")).filePath(".bashrc"));
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rc.write(kColourfulRc);
    rc.close();
    fake->setNoPassword();
    writeInstaller(kColourfulInstaller);
    QTest::mouseClick(screen->startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->controller()->outputText().contains("unsandboxed"); }));
    QTest::mouseClick(screen->logsToggle(), Qt::LeftButton);
    spin(300);
    save(window.get(), *set, "setup_installing_logs");
    screen->controller()->cancel();
    close();

    // The password dialog.
    QFile::remove(QDir(fake->fakeBin()).filePath("sudo.nopasswd"));
    QFile::remove(QDir(fake->fakeBin()).filePath("sudo.cached"));
    QFile::remove(QDir(fake->fakeBin()).filePath("sudo.received"));
    open(*set);
    QTest::mouseClick(screen->startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->passwordDialog() != nullptr; }));
    spin(500);
    QTest::keyClicks(screen->passwordDialog()->field(), "secret");
    save(window.get(), *set, "setup_password_dialog");
    // A wrong password, sent with Enter: the next dialog says so.
    GetSudoPassDialog* first = screen->passwordDialog();
    QTest::keyClick(first->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return screen->passwordDialog() != nullptr && screen->passwordDialog() != first; }));
    spin(500);
    save(window.get(), *set, "setup_password_wrong");
    // Its Cancel ends the attempt: the start view.
    QTest::mouseClick(screen->passwordDialog()->cancelButton(), Qt::LeftButton);
    spin(300);
    save(window.get(), *set, "setup_password_cancelled");
    close();

    // The error view.
    fake->setNoPassword();
    writeInstaller("echo 'E: Unable to locate package ffmpeg'\n"
                   "echo 'Error: An error occurred during one or more installations.'\n");
    open(*set);
    QTest::mouseClick(screen->startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->errorView()->isVisible(); }));
    save(window.get(), *set, "setup_error");
    QTest::mouseClick(screen->logsToggle(), Qt::LeftButton);
    save(window.get(), *set, "setup_error_logs");
    screen->controller()->goBack();
    close();
  }
}

}  // namespace
