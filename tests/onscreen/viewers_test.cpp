// The viewers as a user meets them under a real X server: the video viewer shows the whole
// picture at its own shape, and Escape closes each viewer with the focus where a click leaves it.

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include <QDir>
#include <QPointer>
#include <gtest/gtest.h>

#include "onscreen/onscreen_program.h"
#include "screens/viewers/audio_player_controller.h"
#include "screens/viewers/audio_player_screen.h"
#include "screens/viewers/image_view_screen.h"
#include "screens/viewers/video_player_controller.h"
#include "screens/viewers/video_player_screen.h"
#include "screens/viewers/zoomable_image_view.h"
#include "support/media_fixtures.h"
#include "support/screen_driver.h"
#include "support/wait.h"
#include "tervik_app.h"
#include "widgets/editor_registry.h"
#include "widgets/overlay_layer.h"

namespace {

using namespace onscreen_test;
using screen_driver::clickAt;
using screen_driver::pressKey;
using screen_driver::rectInWindow;
using test_support::waitUntil;

// ---- The whole picture ----

// A frame of one shape: grey, with a red band along the top edge, blue along the bottom, green
// along the left and yellow along the right, each a twelfth of the shorter side thick.
struct FrameShape {
  // Becomes part of the clip's file name and of the test's name, and GoogleTest takes only
  // letters, digits and underscores there.
  const char* name;
  QSize size;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FrameShape. A failing case then prints its name, not the bytes of the struct.
void PrintTo(const FrameShape& shape, std::ostream* out) { *out << shape.name; }

// An edge added here also needs an entry in kFrameEdges and a case in frameEdgeColor and
// frameEdgeShows. The searches and the check for a whole picture walk the array, not the enum.
enum class FrameEdge { top, bottom, left, right };
constexpr FrameEdge kFrameEdges[] = {FrameEdge::top, FrameEdge::bottom, FrameEdge::left, FrameEdge::right};

// These must stay the same colours as the hex values in frameEdgesClip: Qt::green, for instance,
// is 0x00FF00. The black after the switch is reached by none of the four edges.
QColor frameEdgeColor(FrameEdge edge) {
  switch (edge) {
    case FrameEdge::top:
      return Qt::red;
    case FrameEdge::bottom:
      return Qt::blue;
    case FrameEdge::left:
      return Qt::green;
    case FrameEdge::right:
      return Qt::yellow;
  }
  return Qt::black;
}

// Each channel may be up to 39 off, which leaves room for what encoding and scaling do to a
// colour. The grey body stays out: its 128 is 127 away from the 255 in red.
bool nearFrameColor(QRgb pixel, const QColor& expected) {
  return std::abs(qRed(pixel) - expected.red()) < 40 && std::abs(qGreen(pixel) - expected.green()) < 40 &&
         std::abs(qBlue(pixel) - expected.blue()) < 40;
}

// Draws the clip with ffmpeg alone and answers its path, or an empty string when ffmpeg fails. The
// band is a twelfth of the shorter side in whole pixels, at least 6: 404x404 gives 33, 240x426
// gives 20.
QString frameEdgesClip(const QString& dir, const FrameShape& shape) {
  const int band = std::max(6, std::min(shape.size.width(), shape.size.height()) / 12);
  // The side bands start below the top band and are two bands shorter than the picture, so all
  // four corners belong to the top and bottom bands. frameEdgeShows counts on that when it leaves
  // out the ends of the sides. Each arg() call fills every place of its number, so %3 is given
  // once.
  const QString graph =
      QStringLiteral(
          "color=c=0x808080:s=%1x%2:r=25:d=4,"
          "drawbox=x=0:y=0:w=iw:h=%3:color=0xFF0000:t=fill,drawbox=x=0:y=ih-%3:w=iw:h=%3:color=0x0000FF:t=fill,"
          "drawbox=x=0:y=%3:w=%3:h=ih-2*%3:color=0x00FF00:t=fill,"
          "drawbox=x=iw-%3:y=%3:w=%3:h=ih-2*%3:color=0xFFFF00:t=fill")
          .arg(shape.size.width())
          .arg(shape.size.height())
          .arg(band);
  const QString path = QDir(dir).filePath(QStringLiteral("%1 edges.mp4").arg(shape.name));
  // With yuv444p every pixel keeps its own colour, so the thin bands stay sharp. It also lets
  // libx264 take the 321x241 shape, as the 4:2:0 formats need even sides.
  if (!fixtures::runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", graph, "-c:v", "libx264", "-preset",
                                    "ultrafast", "-pix_fmt", "yuv444p", path})) {
    return QString();
  }
  return path;
}

// Where the frame shows on the screen: the bounding box of the pixels of its edge colours
// within `area` (nothing else on the screen has those saturated colours).
QRect shownFrameRect(const QImage& screen, const QRect& area) {
  // The bounds start inside out, each one pixel beyond the opposite side of the area. The first
  // match pulls all four in. With no match right stays below left, and the caller sees a rectangle
  // that is not valid.
  int left = area.right() + 1, right = area.left() - 1, top = area.bottom() + 1, bottom = area.top() - 1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb pixel = screen.pixel(x, y);
      if (!std::any_of(std::begin(kFrameEdges), std::end(kFrameEdges),
                       [&](FrameEdge e) { return nearFrameColor(pixel, frameEdgeColor(e)); })) {
        continue;
      }
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Both corners are inclusive in a QRect made from two points, so matches from x = 10 to x = 13
  // give a width of 4.
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Whether the band along `edge` of `frame` shows its colour along most of its length.
bool frameEdgeShows(const QImage& screen, const QRect& frame, FrameEdge edge) {
  const QColor expected = frameEdgeColor(edge);
  int hits = 0, samples = 0;
  // Nineteen points at each twentieth of the edge's length, leaving out both ends.
  for (int i = 1; i < 20; ++i) {
    QPoint at;
    // Two pixels inwards, as the outermost line of a scaled picture may be blended with what lies
    // beside it.
    const int inset = 2;
    switch (edge) {
      case FrameEdge::top:
        at = QPoint(frame.left() + frame.width() * i / 20, frame.top() + inset);
        break;
      case FrameEdge::bottom:
        at = QPoint(frame.left() + frame.width() * i / 20, frame.bottom() - inset);
        break;
      case FrameEdge::left:
        at = QPoint(frame.left() + inset, frame.top() + frame.height() * i / 20);
        break;
      case FrameEdge::right:
        at = QPoint(frame.right() - inset, frame.top() + frame.height() * i / 20);
        break;
    }
    // The corners belong to the top and bottom bands.
    if ((edge == FrameEdge::left || edge == FrameEdge::right) && (i < 3 || i > 17)) continue;
    // Counted after the corner check, so top and bottom have 19 samples while left and right have
    // 15, for i from 3 to 17.
    ++samples;
    if (nearFrameColor(screen.pixel(at), expected)) ++hits;
  }
  // Four fifths in whole numbers: 15 of 19 samples for top and bottom, 12 of 15 for the sides.
  // Something drawn over a small part of a band does not fail the edge.
  return hits >= samples * 8 / 10;
}

class VideoViewerFit : public OnscreenProgram, public ::testing::WithParamInterface<FrameShape> {};

TEST_P(VideoViewerFit, ShowsTheWholeFrameAtItsOwnShape) {
  const FrameShape& shape = GetParam();
  const QString clip = frameEdgesClip(mediaFolder(), shape);
  ASSERT_FALSE(clip.isEmpty());
  ASSERT_TRUE(EditorRegistry::instance().openVideoPlayer(app(), clip));
  // Looked up again in each poll, since the player may not be the top content yet. The cast gives
  // null for content of another type.
  VideoPlayerScreen* viewer = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    viewer = qobject_cast<VideoPlayerScreen*>(topOverlayContent());
    return viewer && viewer->controller()->isPlaying();
  })) << "the video viewer plays";
  // Paused, the controls stay: the picture must show whole beside them too.
  viewer->controller()->playOrPause();
  // playOrPause is a toggle, so it is called only after the player was seen playing, and the pause
  // is awaited before the screen is judged.
  ASSERT_TRUE(waitUntil([&] { return !viewer->controller()->isPlaying(); }));
  waitForStillScreen();
  // Limits the colour search to the viewer, so the rest of the window cannot widen the frame
  // found.
  const QRect area = rectInWindow(viewer);
  const double ratio = double(shape.size.width()) / shape.size.height();
  QImage shot;
  QRect frame;
  // Tries again until one shot passes everything, as the picture may still be moving to its place.
  // The ratio catches a cut that leaves part of a band in view: 640x360 is 1.778, but with ten
  // rows lost 640x350 is 1.829, more than 0.03 away. The shot and frame of the last try stay for
  // the messages below.
  const bool whole =
      waitUntil([&] {
        shot = screen();
        frame = shownFrameRect(shot, area);
        return frame.isValid() && std::abs(double(frame.width()) / frame.height() - ratio) < 0.03 &&
               std::all_of(std::begin(kFrameEdges), std::end(kFrameEdges),
                           [&](FrameEdge e) { return frameEdgeShows(shot, frame, e); });
      });
  // Keeps the screen under the shape's name, so that failures of several shapes do not overwrite
  // each other.
  if (!whole) keepScreen(QStringLiteral("onscreen_viewer_fit_%1").arg(shape.name));
  EXPECT_TRUE(whole) << "shown at " << frame.width() << "x" << frame.height() << " (" << frame.x() << "," << frame.y()
                     << "), the file is " << shape.size.width() << "x" << shape.size.height();
  // The edges are checked once more one by one on the last shot, so a failure names the side that
  // is missing. If only the ratio was wrong, these four can still pass.
  EXPECT_TRUE(frameEdgeShows(shot, frame, FrameEdge::top)) << "the top edge is cut off";
  EXPECT_TRUE(frameEdgeShows(shot, frame, FrameEdge::bottom)) << "the bottom edge is cut off";
  EXPECT_TRUE(frameEdgeShows(shot, frame, FrameEdge::left)) << "the left edge is cut off";
  EXPECT_TRUE(frameEdgeShows(shot, frame, FrameEdge::right)) << "the right edge is cut off";
}

// The shapes cover equal sides, a tall picture, a wide one, and one with both sides odd, where
// halving or rounding a size would show.
INSTANTIATE_TEST_SUITE_P(Shapes, VideoViewerFit,
                         ::testing::Values(FrameShape{"Square", QSize(404, 404)},
                                           FrameShape{"Portrait", QSize(240, 426)},
                                           FrameShape{"OddSize", QSize(321, 241)}, FrameShape{"Wide", QSize(640, 360)}),
                         [](const ::testing::TestParamInfo<FrameShape>& info) { return std::string(info.param.name); });

// ---- Escape and "Close" ----

enum class ClosingViewer { video, image, audio };

// Where the user clicks after the viewer opened, before closing it.
enum class ClosingClick { nowhere, picture, cardTitle, cardCover };

// How the user closes it.
enum class ClosingWay { escape, closeButton };

// The name serves as the test's name and as part of the kept screen's file name, so it too must be
// letters, digits and underscores only.
struct ViewerCloseCase {
  const char* name;
  ClosingViewer viewer;
  ClosingClick click;
  ClosingWay closing;
};

void PrintTo(const ViewerCloseCase& c, std::ostream* out) { *out << c.name; }

class ViewerClosing : public OnscreenProgram, public ::testing::WithParamInterface<ViewerCloseCase> {
 protected:
  // Opens the viewer on a file of its kind as its thumbnail does; answers it once it shows its
  // content (the video plays, the picture is in, the song plays).
  QWidget* open(ClosingViewer viewer) {
    const EditorRegistry& registry = EditorRegistry::instance();
    // Written anew in each poll and null unless the viewer is ready. A wait that runs out
    // therefore ends in a null answer, and the results of the waits need no check of their own.
    QWidget* shown = nullptr;
    switch (viewer) {
      case ClosingViewer::video: {
        const QString clip = fixtures::videoOnly(mediaFolder(), "clip.mp4", 2.0);
        // A fixture that could not be made and a viewer that was refused give the same null
        // answer, on which the test stops.
        if (clip.isEmpty() || !registry.openVideoPlayer(app(), clip)) return nullptr;
        waitUntil([&] {
          auto* screen = qobject_cast<VideoPlayerScreen*>(topOverlayContent());
          shown = screen && screen->controller()->isPlaying() ? screen : nullptr;
          return shown != nullptr;
        });
        break;
      }
      case ClosingViewer::image: {
        const QString picture = fixtures::stillImage(mediaFolder(), "picture.png", QSize(640, 480));
        if (picture.isEmpty() || !registry.openImageViewer(app(), picture)) return nullptr;
        waitUntil([&] {
          auto* screen = qobject_cast<ImageViewScreen*>(topOverlayContent());
          shown = screen && screen->imageView()->state() == ZoomableImageView::State::shown ? screen : nullptr;
          return shown != nullptr;
        });
        break;
      }
      case ClosingViewer::audio: {
        const QString song = fixtures::audioOnly(mediaFolder(), "song.mp3", 10.0);
        if (song.isEmpty() || !registry.openAudioPlayer(app(), song, std::nullopt, "song.mp3")) return nullptr;
        waitUntil([&] {
          // Playing, and in its place once it has slid in.
          auto* card = qobject_cast<AudioPlayerScreen*>(topOverlayContent());
          // Settled means a gap of 20 pixels to the right: in a screen 810 wide, rect().right() is
          // 809 and the card must end at 789. Before that, a click point worked out from the cover
          // would be out of date by the time of the click.
          const bool settled = card && card->cardRect().right() + 20 == card->rect().right();
          shown = settled && card->controller()->isPlaying() ? card : nullptr;
          return shown != nullptr;
        });
        break;
      }
    }
    return shown;
  }

  // The point of `place` on the open viewer, in window coordinates.
  QPoint placeOf(QWidget* viewer, ClosingClick place) const {
    if (auto* card = qobject_cast<AudioPlayerScreen*>(viewer)) {
      const QRect cover = card->coverRect();
      // Any place other than the cover means the title here, a point just right of the cover near
      // its top. For a cover at (500, 40) of 60x60, right() is 559 and the point is (589, 52).
      const QPoint inCard =
          place == ClosingClick::cardCover ? cover.center() : QPoint(cover.right() + 30, cover.top() + 12);
      return card->mapTo(window(), inCard);
    }
    // For the video and the image the place is not looked at: the answer is the middle of the
    // picture's own widget, not of the whole viewer.
    if (auto* video = qobject_cast<VideoPlayerScreen*>(viewer)) return rectInWindow(video->videoView()).center();
    if (auto* image = qobject_cast<ImageViewScreen*>(viewer)) return rectInWindow(image->imageView()).center();
    return rectInWindow(viewer).center();
  }
};

TEST_P(ViewerClosing, ClosesTheViewerWhereverTheClickLeftTheFocus) {
  const ViewerCloseCase& c = GetParam();
  // A QPointer turns null when the viewer is deleted, which is how the check after the click
  // notices that it has gone.
  QPointer<QWidget> viewer = open(c.viewer);
  ASSERT_NE(viewer, nullptr) << "the viewer opens";
  // Guarded on its own, because the controller may be deleted with the card. It stays null for the
  // video and the image, where the last expectation then holds by itself.
  QPointer<AudioPlayerController> song;
  if (auto* card = qobject_cast<AudioPlayerScreen*>(viewer.data())) song = card->controller();

  // Without a click, the key or button meets the focus just as opening the viewer left it.
  if (c.click != ClosingClick::nowhere) {
    clickAt(window(), placeOf(viewer, c.click));
  }
  ASSERT_FALSE(viewer.isNull()) << "the click closed the viewer";
  if (c.closing == ClosingWay::escape) {
    pressKey(window(), Qt::Key_Escape);
  } else {
    // Only the audio card and the image viewer are asked for a close button. A video case with
    // closeButton would stop at the null check.
    QWidget* button = nullptr;
    if (auto* card = qobject_cast<AudioPlayerScreen*>(viewer.data())) button = card->closePill();
    if (auto* image = qobject_cast<ImageViewScreen*>(viewer.data())) button = image->closePill();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible()) << "the viewer shows a close button";
    screen_driver::click(button);
  }
  // Waits for every overlay of the window to go, so a layer left behind without its viewer fails
  // as well.
  const bool closed = waitUntil([&] { return OverlayLayer::layersOf(window()).isEmpty(); });
  if (!closed) keepScreen(QStringLiteral("onscreen_viewer_still_open_%1").arg(c.name));
  EXPECT_TRUE(closed) << "the viewer stays open";
  // Closing the song's card stops the sound with it.
  EXPECT_TRUE(!song || song->isClosed()) << "the song plays on";
}

// The clicks on title and cover belong to the audio cases: for the other viewers placeOf answers
// the middle of the picture whatever place is named.
INSTANTIATE_TEST_SUITE_P(
    Viewers, ViewerClosing,
    ::testing::Values(
        ViewerCloseCase{"VideoEscapeAfterAClickOnThePicture", ClosingViewer::video, ClosingClick::picture,
                        ClosingWay::escape},
        ViewerCloseCase{"ImageEscapeAsOpened", ClosingViewer::image, ClosingClick::nowhere, ClosingWay::escape},
        ViewerCloseCase{"ImageEscapeAfterAClickOnThePicture", ClosingViewer::image, ClosingClick::picture,
                        ClosingWay::escape},
        ViewerCloseCase{"AudioEscapeAsOpened", ClosingViewer::audio, ClosingClick::nowhere, ClosingWay::escape},
        ViewerCloseCase{"AudioEscapeAfterAClickOnTheTitle", ClosingViewer::audio, ClosingClick::cardTitle,
                        ClosingWay::escape},
        ViewerCloseCase{"AudioEscapeAfterAClickOnTheCover", ClosingViewer::audio, ClosingClick::cardCover,
                        ClosingWay::escape},
        ViewerCloseCase{"AudioCloseButton", ClosingViewer::audio, ClosingClick::nowhere, ClosingWay::closeButton}),
    [](const ::testing::TestParamInfo<ViewerCloseCase>& info) { return std::string(info.param.name); });

}  // namespace
