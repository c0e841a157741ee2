#pragma once

#include <memory>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "models/input_image.h"
#include "models/output_file.h"
#include "models/task_enums.h"
#include "providers/feedback.h"
#include "providers/task_base.h"
#include "support/app_folder.h"

class TaskProvider;

namespace image_test {

// Pictures of `size` laid one after another as RGBA bytes (what ffmpeg's "rawvideo" "rgba" or
// ImageMagick's "rgba:" writes), each its own copy in `format`.
QList<QImage> rgbaFrames(const QByteArray& bytes, QSize size, QImage::Format format);

// What identify says of a picture: its format, the first frame's size, the frame count and the
// first frame's number of colours, and every frame's own size.
struct Facts {
  QString format;
  QSize size;
  int frames = 0;
  int colours = 0;
  QList<QSize> frameSizes;
};
Facts identify(const QString& path);
// The colour of one pixel of the first frame, or of frame `frame` as it shows (composed over
// the frames before it), its alpha included (255 where the picture has no transparency).
QColor pixel(const QString& path, int x, int y, int frame = 0);
// Every colour (alpha included) of an animated GIF's frames as they show, and their count.
struct Animation {
  int frames = 0;
  QSize size;
  QSet<QRgb> colours;
};
Animation animation(const QString& path);
// The size of every frame as it shows (composed over the frames before it).
QList<QSize> shownFrameSizes(const QString& path);

// One frame of an animation or one page, as ImageMagick shows it (composed over the frames
// before it by their disposals), with what the file stores for it: its delay in hundredths of a
// second, its disposal, its size and its canvas ("page") size.
struct ShownFrame {
  QImage image;  // ARGB32
  int delay = 0;
  QString dispose;
  QSize stored;
  QSize canvas;
};
QList<ShownFrame> shownFrames(const QString& path);

// The colour profile (ICC) the first frame of a picture carries, as ImageMagick reads it: empty
// when it has none.
QByteArray colourProfile(const QString& path);
// A Display P3 profile as a camera or phone embeds one (an ICC matrix/TRC profile), in `dir`.
QString displayP3Profile(const QString& dir);

// Every stored history row, newest first (all pages).
QList<OutputFile> history();

// ffmpeg's input (a lavfi graph) of a screen recording `size` large: a still screen on which a
// small window plays ffmpeg's moving test pattern. Every frame differs from the one before, but
// little, so the encoders that write only what changed (GIF, WebP) spend on it what they spend on
// a real recording, not a whole new picture per frame.
QString screenRecording(QSize size);

// Makes pictures with ImageMagick: `recipe` is what follows "convert" before the output name.
QString makePicture(const QString& dir, const QString& name, const QStringList& recipe);
// A JPEG whose pixels are stored 40 wide and 20 high, top half red and bottom half blue, with an
// EXIF orientation of 6 (shown turned a quarter clockwise: 20 by 40, left half blue).
QString rotatedExifJpeg(const QString& dir, const QString& name);

// A private app folder with the real ffmpeg and /usr/bin/convert, on the worker and on this
// thread (picture sizes are read here).
class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString scratch() const { return _folder.scratch(); }
  QString folder(const QString& name) const;
  std::unique_ptr<TaskProvider> makeProvider();
  // Adds `paths` on the open screen and waits for the add to end.
  void add(TaskProvider& provider, const QStringList& paths);
  // Queues through addToQueue and waits until every task has left `outputs`; false on a toast.
  bool queueAndFinish(TaskProvider& provider, const InputImageList& inputs, TaskFrom from);
  // Adds `path` on `screen`, runs it through that tool and answers its history row.
  OutputFile runOne(TaskProvider& provider, const QString& screen, TaskFrom from, const QString& path);

  std::shared_ptr<RecordingFeedback> feedback = std::make_shared<RecordingFeedback>();

 private:
  test_support::AppFolder _folder;
};

}  // namespace image_test
