// Renders the opened-file dialog of each kind (a video with a trim range, a song, a picture, a GIF,
// and a file that cannot be read) with one tool row open, in both colour sets, for looking at.
// Runs only when TERVIK_GALLERY_DIR names the folder to write to.

#include <chrono>
#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>

#include "opened_file/opened_file_support.h"
#include "screens/opened_file/accordion.h"
#include "screens/opened_file/opened_file_dialog.h"
#include "screens/opened_file/register_opened_file.h"
#include "support/media_fixtures.h"

namespace {

using namespace std::chrono_literals;
using namespace opened_file_test;

// An unset variable and one set to nothing both give an empty string, so either skips the gallery.
QString openedFileGalleryDir() { return qEnvironmentVariable("TERVIK_GALLERY_DIR"); }

class OpenedFileGallery : public OpenedFileTest {
 protected:
  // GTEST_SKIP returns from here at once, so no provider is made. GoogleTest still runs TearDown
  // after a skip, where resetting the null pointer does nothing.
  void SetUp() override {
    if (openedFileGalleryDir().isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
    OpenedFileTest::SetUp();
    provider = makeProvider();
  }
  void TearDown() override {
    provider.reset();
    OpenedFileTest::TearDown();
  }

  // Renders one file in each colour set. A failed ASSERT leaves only this function, so the kinds
  // after it are still rendered.
  void render(const QString& name, const QString& path, const std::function<void(OpenedFileDialog&)>& arrange) {
    for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
      // A new window for each set, gone at the end of the pass, while the provider is shared by
      // all of them.
      Host host(provider.get(), *set);
      QPointer<OpenedFileDialog> dialog = showOpenedFileDialog(host.area(), path);
      ASSERT_TRUE(dialog);
      // The arranging steps open tool rows and set a range, which need the loaded file.
      ASSERT_TRUE(waitUntil([&] { return !dialog->state().isLoading; }));
      arrange(*dialog);
      // Lets the event loop show what was arranged before the picture is taken.
      spin(600);
      QDir().mkpath(openedFileGalleryDir());
      // The kind and the set make the name, as in opened_file_gif_dark.png, so a second run
      // overwrites the first.
      const QString file =
          QDir(openedFileGalleryDir())
              .filePath(QStringLiteral("opened_file_%1_%2.png").arg(name, set->isDark() ? "dark" : "light"));
      EXPECT_TRUE(host.window()->grab().save(file));
    }
  }

  std::unique_ptr<TaskProvider> provider;
};

TEST_F(OpenedFileGallery, EachKindInBothColourSets) {
  const QString dir = folder("media");
  render("video", fixtures::videoWithTone(dir, "holiday_trip.mp4", 3.0, QSize(320, 180)), [](OpenedFileDialog& d) {
    d.state().setTrim(1s, 2s);
    d.toolRow("Compressor")->toggle();
  });
  render("audio", fixtures::mp3WithCover(dir, "evening_song.mp3", 3.0),
         [](OpenedFileDialog& d) { d.toolRow("Waveform video")->toggle(); });
  render("image", fixtures::stillImage(dir, "mountain_photo.png", QSize(400, 300)),
         [](OpenedFileDialog& d) { d.toolRow("Converter")->toggle(); });
  render("gif", fixtures::stillImage(dir, "dancing_cat.gif", QSize(200, 150)),
         [](OpenedFileDialog& d) { d.toolRow("GIF compressor")->toggle(); });
  // The name says video but the content is text, so the load fails. There is no row to open, and
  // the arranging step is empty.
  QFile broken(dir + "/broken.mp4");
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a video");
  broken.close();
  render("error", dir + "/broken.mp4", [](OpenedFileDialog&) {});
}

}  // namespace
