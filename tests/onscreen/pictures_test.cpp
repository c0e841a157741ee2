// Every place that shows a video picture, on the shapes of file people really have: once the
// file is open the picture is not black, it moves while playing, and no "cannot be played"
// message appears. Under X the players draw through OpenGL, as they do for users.

#include <functional>
#include <ostream>
#include <vector>

#include <QDir>
#include <QOpenGLWidget>
#include <gtest/gtest.h>

#include "onscreen/onscreen_program.h"
#include "support/encoded_clip.h"
#include "support/screen_driver.h"
#include "support/wait.h"
#include "tervik_app.h"
#include "widgets/editor_registry.h"
#include "widgets/overlay_layer.h"

namespace {

using namespace onscreen_test;
using screen_driver::changedShare;
using screen_driver::click;
using screen_driver::findVisibleByClass;
using screen_driver::findVisibleTextContaining;
using screen_driver::litShare;
using screen_driver::rectInWindow;
using test_support::waitUntil;

// One shape of file: its name and how ffmpeg encodes it.
struct FileShape {
  const char* name;
  // The spaces are part of the test: the path reaches the screens with a space in it, as many
  // users' files have.
  const char* file;
  // Shapes without a tone name no audio codec here, since they have no sound to encode.
  QStringList codecArgs;
  bool withTone;
  QSize size;
};

// Built once and kept until the program ends. The test cases hold pointers into this vector, so
// returning it by value would leave them dangling.
const std::vector<FileShape>& fileShapes() {
  static const std::vector<FileShape> shapes{
      {"Mpeg2ProgramStreamWithoutAudio",
       "camcorder clip.mpg",
       {"-c:v", "mpeg2video", "-q:v", "4", "-f", "mpeg"},
       false,
       QSize(352, 288)},
      {"H264AacMp4",
       "phone video.mp4",
       {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"},
       true,
       QSize(640, 480)},
      {"Vp9OpusWebm",
       "web video.webm",
       {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "400k", "-c:a", "libopus"},
       true,
       QSize(320, 240)},
      {"HevcMkv",
       "hevc movie.mkv",
       {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error", "-pix_fmt", "yuv420p", "-c:a",
        "aac"},
       true,
       QSize(320, 240)},
      {"OddSize444",
       "odd size.mp4",
       {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv444p"},
       false,
       QSize(333, 187)},
  };
  return shapes;
}

// Declared ahead because the types refer to each other: a place's function takes the test, and the
// test's parameter points to a place.
class PicturesTest;

// One place where a picture shows: how a user gets there with a file, and whether it plays.
struct PicturePlace {
  const char* name;
  // It returns nothing, so gtest's ASSERT macros can be used inside. They leave only the function
  // they stand in, so the caller has to look at HasFatalFailure afterwards.
  std::function<void(PicturesTest&, const QString& file)> open;
  // Decides two things: which widget counts as the picture, and whether the test goes on to look
  // for movement.
  bool plays;
};

// Owns neither object. Both pointers lead to things that outlive the tests: the constants below
// and the static list of shapes.
struct PictureCase {
  const PicturePlace* place;
  const FileShape* shape;
};

// gtest finds this by argument lookup, so it has to stay in the namespace of PictureCase. Without
// it a failure would show the raw bytes of two pointers.
void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.place->name << ", " << c.shape->file; }

class PicturesTest : public OnscreenProgram, public ::testing::WithParamInterface<PictureCase> {
 public:
  // Where the picture is drawn: the player's OpenGL view, or for a still the thumbnail.
  QWidget* pictureIn(QWidget* root, bool plays) const {
    // No overlay may be open yet. Null then means "not found so far", and the polling test asks
    // again.
    if (!root) return nullptr;
    if (plays) {
      for (QOpenGLWidget* view : root->findChildren<QOpenGLWidget*>()) {
        // Views of 40 pixels or less in either direction are passed over: 300 by 40 is skipped, 41
        // by 41 is taken.
        if (view->isVisible() && view->width() > 40 && view->height() > 40) return view;
      }
      return nullptr;
    }
    const QList<QWidget*> thumbnails = findVisibleByClass(root, "Thumbnail");
    return thumbnails.isEmpty() ? nullptr : thumbnails.first();
  }

  // Waits for the dialog, then presses the chip with the given text. An empty chip stops at the
  // dialog itself, which is how the thumbnail case uses it.
  void openDialogChip(const QString& file, const QString& chip) {
    openWithProgram(file);
    ASSERT_TRUE(waitUntil([&] { return topOverlayContent() != nullptr; })) << "the opened-file dialog shows";
    if (chip.isEmpty()) return;
    ASSERT_TRUE(clickText(chip, 30000));
  }

  void openPlayground(const QString& file) { ASSERT_NE(openNewPlayground(file), nullptr); }
};

const PicturePlace kPlayerScreen{"PlayerScreen",
                                 [](PicturesTest& t, const QString& file) {
                                   ASSERT_TRUE(EditorRegistry::instance().openVideoPlayer(t.app(), file));
                                 },
                                 true};
const PicturePlace kTrimEditor{
    "TrimEditor", [](PicturesTest& t, const QString& file) { t.openDialogChip(file, QStringLiteral("Trim")); }, true};
const PicturePlace kPlaygroundPreview{"PlaygroundPreview",
                                      [](PicturesTest& t, const QString& file) { t.openPlayground(file); }, true};
const PicturePlace kDialogThumbnail{"OpenedFileDialogThumbnail",
                                    [](PicturesTest& t, const QString& file) { t.openDialogChip(file, {}); }, false};

// Crosses the places with the shapes, place by place: 4 places and 5 shapes give 20 cases.
std::vector<PictureCase> pictureCases() {
  std::vector<PictureCase> cases;
  for (const PicturePlace* place : {&kPlayerScreen, &kTrimEditor, &kPlaygroundPreview, &kDialogThumbnail}) {
    // The shape is taken by reference because its address is kept; a copy would be gone after each
    // turn of the loop.
    for (const FileShape& shape : fileShapes()) cases.push_back({place, &shape});
  }
  return cases;
}

TEST_P(PicturesTest, ShowsAPictureThatMoves) {
  const PictureCase& c = GetParam();
  const QString file =
      fixtures::encodedClip(mediaFolder(), c.shape->file, c.shape->codecArgs, c.shape->withTone, 4.0, c.shape->size);
  ASSERT_FALSE(file.isEmpty());
  c.place->open(*this, file);
  // A failed ASSERT inside the place's function has not ended this test, so it is ended here.
  if (HasFatalFailure()) return;

  QWidget* picture = nullptr;
  // Looks the widget up anew on each poll, as it may appear late. The last one found stays in
  // `picture` for the movement check.
  const auto drawn = [&] {
    picture = pictureIn(topOverlayContent(), c.place->plays);
    return picture && litShare(screen(), rectInWindow(picture)) > 0.3;
  };
  const bool shown = waitUntil(drawn);
  if (!shown) keepScreen(QStringLiteral("onscreen_black_picture"));
  EXPECT_TRUE(shown) << "the picture stays black";
  EXPECT_EQ(findVisibleTextContaining(window(), QStringLiteral("cannot be played")), nullptr)
      << "the file is said to be unplayable";
  if (!shown || !c.place->plays) return;

  // Playing: the test pattern's counter and sweep move on.
  const QRect area = rectInWindow(picture);
  QImage before = screen();
  // Some places start playing by themselves, so a short wait comes first; pressing the play button
  // at once could pause them. In an area of 640 by 480 pixels, more than 3072 have to differ.
  if (!waitUntil([&] { return changedShare(before, screen(), area) > 0.01; }, 1500)) {
    QWidget* play = findVisibleTextContaining(window(), QStringLiteral("Play/"));
    ASSERT_NE(play, nullptr) << "a play button shows";
    click(play);
    // A fresh shot after the press, so only changes from here on count as movement.
    before = screen();
  }
  EXPECT_TRUE(waitUntil([&] { return changedShare(before, screen(), area) > 0.01; }))
      << "the picture does not move while playing";
  // Asked again because playback can fail after the first picture was shown.
  EXPECT_EQ(findVisibleTextContaining(window(), QStringLiteral("cannot be played")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Places, PicturesTest, ::testing::ValuesIn(pictureCases()),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                           // gtest wants unique names of letters, digits and underscores, so both
                           // halves must keep to these, as in TrimEditor_HevcMkv.
                           return std::string(info.param.place->name) + "_" + info.param.shape->name;
                         });

}  // namespace
