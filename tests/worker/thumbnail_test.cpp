// The pictures of the input tiles stay small whatever the picture: a very large or oddly shaped
// image (and one only ImageMagick reads) is decoded to fit twice the tile's frame.

#include <QImage>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/wait.h"
#include "utils/task_helper/picture_reader.h"
#include "utils/task_helper/task_helper.h"
#include "widgets/thumbnail_view.h"

namespace {

TEST(ImageThumbnail, FittedSizesKeepTheAspectAndAtLeastOnePixel) {
  const QSize box = ThumbnailView::kDecodeBox;
  EXPECT_EQ(box, QSize(160, 100));
  const struct {
    QSize source, fitted;
  } cases[] = {
      {QSize(4, 4096), QSize(1, 100)},    {QSize(4096, 4), QSize(160, 1)},  {QSize(9000, 6000), QSize(150, 100)},
      {QSize(1600, 900), QSize(160, 90)}, {QSize(40, 25), QSize(160, 100)}, {QSize(1, 1000000), QSize(1, 100)},
  };
  for (const auto& c : cases) EXPECT_EQ(ThumbnailView::fittedSize(c.source, box), c.fitted) << c.source.width();
}

// Before, an image was decoded 160 wide whatever its height: 160 by 163840 for a 4 by 4096 one.
TEST(ImageThumbnail, TallWideAndHugePicturesAreDecodedWithinTheBox) {
  QTemporaryDir dir;
  test_support::awaitTask(
      TaskHelper::instance().initialize(dir.path(), "/usr/bin/ffmpeg", "/usr/bin/convert", dir.path()));
  const struct {
    const char* name;
    QSize size;
  } pictures[] = {
      {"tall.png", QSize(4, 4096)},
      {"wide.png", QSize(9000, 40)},
      {"large.jpg", QSize(9000, 1200)},
      // Qt has no reader for this one here: ImageMagick makes a picture already within the box.
      {"tall.tga", QSize(4, 4096)},
  };
  for (const auto& p : pictures) {
    const QString path = fixtures::stillImage(dir.path(), p.name, p.size);
    ASSERT_FALSE(path.isEmpty()) << p.name;
    HoverImageThumbnail thumbnail(path);
    ASSERT_TRUE(test_support::waitUntil([&] {
      return thumbnail.pictureState() == ThumbnailView::PictureState::loaded ||
             thumbnail.pictureState() == ThumbnailView::PictureState::failed;
    })) << p.name;
    ASSERT_EQ(thumbnail.pictureState(), ThumbnailView::PictureState::loaded) << p.name;
    const QSize size = thumbnail.picture().size();
    EXPECT_EQ(size, ThumbnailView::fittedSize(p.size, ThumbnailView::kDecodeBox)) << p.name;
  }
}

TEST(ImageThumbnail, ImageMagickShrinksAPreviewToTheBoxItIsGiven) {
  const QStringList args = PictureReader::magickArguments("/p/a.tga", "/t/p.png", QSize(160, 100));
  EXPECT_EQ(args, QStringList(
                      {"/p/a.tga[0--1]", "-delete", "1--1", "-auto-orient", "-thumbnail", "160x100>", "png:/t/p.png"}));
  // Without a box the picture is written as it is.
  EXPECT_EQ(PictureReader::magickArguments("/p/a.tga", "/t/p.png"),
            QStringList({"/p/a.tga[0--1]", "-delete", "1--1", "-auto-orient", "png:/t/p.png"}));
}

}  // namespace
