/*
 * Gives image tests three kinds of help: building input pictures, reading back what a picture or
 * animation holds, and running a task through a TaskProvider. The readers mostly run ImageMagick's
 * command-line programs and parse the text they print, so what is measured does not come from the
 * code under test; animation() uses Qt's reader instead. The ImageTest fixture resets global state
 * around a test and points the settings at the system's ffmpeg and convert. A run then goes from
 * openScreen through add and queueAndFinish to history(), where runOne picks up the resulting row.
 */
#include "images/image_test_support.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include "models/analytics.h"
#include "models/app_database.h"
#include "providers/task_provider.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/wait.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/task_helper.h"

namespace image_test {

// Cuts a raw RGBA stream into pictures of width * height * 4 bytes. For 2x2 frames that is 16
// bytes, so 40 bytes give two frames and the last 8 are dropped. An empty size gives no frames:
// the frameBytes > 0 test also keeps the loop from running forever on a step of zero.
QList<QImage> rgbaFrames(const QByteArray& bytes, QSize size, QImage::Format format) {
  const qsizetype frameBytes = qsizetype(size.width()) * size.height() * 4;
  QList<QImage> frames;
  for (qsizetype at = 0; frameBytes > 0 && at + frameBytes <= bytes.size(); at += frameBytes) {
    // This QImage constructor only borrows the buffer, so copy() is needed for the frame to
    // outlive `bytes`.
    frames << QImage(reinterpret_cast<const uchar*>(bytes.constData() + at), size.width(), size.height(),
                     QImage::Format_RGBA8888)
                  .copy()
                  .convertToFormat(format);
  }
  return frames;
}

// Format, size and colour count come from the first frame's line, while frameSizes holds the
// stored size per frame, which in an optimised GIF can be smaller than the canvas. Without any
// output from identify the result has frames at 0.
Facts identify(const QString& path) {
  const QStringList lines =
      QString::fromUtf8(fixtures::toolOutput("/usr/bin/identify", {"-format", "%m %w %h %k\n", path + "[0--1]"}))
          .split('\n', Qt::SkipEmptyParts);
  Facts facts;
  facts.frames = static_cast<int>(lines.size());
  if (lines.isEmpty()) return facts;
  const QStringList parts = lines.first().split(' ');
  facts.format = parts.value(0);
  facts.size = QSize(parts.value(1).toInt(), parts.value(2).toInt());
  facts.colours = parts.value(3).toInt();
  for (const QString& line : lines) {
    const QStringList frame = line.split(' ');
    facts.frameSizes << QSize(frame.value(1).toInt(), frame.value(2).toInt());
  }
  return facts;
}

// Returns the first frame's ICC profile as convert writes it to standard output, or empty bytes
// where it has none.
QByteArray colourProfile(const QString& path) {
  QProcess process;
  process.start("/usr/bin/convert", {path + "[0]", "icc:-"});
  // ImageMagick fails when there is no profile to write: that exit is the answer, not a failure.
  if (!fixtures::awaitEnd(process)) return {};
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "convert crashed on " << path.toStdString();
  return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

QString displayP3Profile(const QString& dir) {
  const QString path = QDir(dir).filePath("display-p3.icc");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QColorSpace(QColorSpace::DisplayP3).iccProfile());
  return path;
}

// Deletes the frames before the wanted one, then those after it: for frame 2, "0-1" goes first,
// which makes it index 0, and "1--1" drops the rest. Coalescing has to come before the deletion,
// because a later frame may store only what changed from those before it. Channels are scaled to
// 0-255 and cut to whole numbers, not rounded.
QColor pixel(const QString& path, int x, int y, int frame) {
  QStringList frames{path + "[0--1]"};
  if (frame > 0)
    frames << "-coalesce"
           << "-delete" << QString("0-%1").arg(frame - 1);
  const QString text = QString::fromUtf8(fixtures::toolOutput(
      "/usr/bin/convert", frames + QStringList{"-delete", "1--1", "-colorspace", "sRGB", "-format",
                                               QString("%[fx:int(255*u.p{%1,%2}.r)] %[fx:int(255*u.p{%1,%2}.g)] "
                                                       "%[fx:int(255*u.p{%1,%2}.b)] %[fx:int(255*u.p{%1,%2}.a)]")
                                                   .arg(x)
                                                   .arg(y),
                                               "info:"}));
  const QStringList parts = text.split(' ');
  return QColor(parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt(), parts.value(3).toInt());
}

// Gathers the colours of all frames read into one set, with alpha as part of the value. Reading
// stops at the first frame Qt cannot give, so a file broken midway still reports the frames before
// that.
Animation animation(const QString& path) {
  // Qt's GIF reader gives each frame whole, drawn over the ones before it.
  QImageReader reader(path);
  Animation facts;
  QImage frame;
  while (reader.read(&frame)) {
    ++facts.frames;
    if (facts.frames == 1) facts.size = frame.size();
    // The scan lines are read as QRgb below, which holds only for a 32-bit ARGB layout.
    const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
      for (int x = 0; x < argb.width(); ++x) facts.colours.insert(line[x]);
    }
  }
  return facts;
}

// Sizes after coalescing, when frames are filled out to the canvas, unlike the stored sizes that
// identify() reports.
QList<QSize> shownFrameSizes(const QString& path) {
  QList<QSize> sizes;
  const QString text = QString::fromUtf8(
      fixtures::toolOutput("/usr/bin/convert", {path + "[0--1]", "-coalesce", "-format", "%w %h\n", "info:"}));
  for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
    const QStringList parts = line.split(' ');
    sizes << QSize(parts.value(0).toInt(), parts.value(1).toInt());
  }
  return sizes;
}

// Works in two passes matched by index: identify reads delay, disposal and sizes from the frames
// as stored, then convert draws them coalesced to show what a viewer sees.
QList<ShownFrame> shownFrames(const QString& path) {
  QList<ShownFrame> frames;
  const QString facts =
      QString::fromUtf8(fixtures::toolOutput("/usr/bin/identify", {"-format", "%T %D %w %h %W %H\n", path + "[0--1]"}));
  for (const QString& line : facts.split('\n', Qt::SkipEmptyParts)) {
    const QStringList parts = line.split(' ');
    ShownFrame frame;
    frame.delay = parts.value(0).toInt();
    frame.dispose = parts.value(1);
    frame.stored = QSize(parts.value(2).toInt(), parts.value(3).toInt());
    frame.canvas = QSize(parts.value(4).toInt(), parts.value(5).toInt());
    frames << frame;
  }
  QTemporaryDir dir;
  // PNG32 forces an alpha channel even for opaque frames. The five-digit numbering must agree with
  // the names loaded below, where index 3 becomes frame-00003.png.
  fixtures::runTool("/usr/bin/convert", {path + "[0--1]", "-coalesce", "PNG32:" + dir.filePath("frame-%05d.png")});
  for (qsizetype i = 0; i < frames.size(); ++i) {
    frames[i].image = QImage(dir.filePath(QString("frame-%1.png").arg(i, 5, 10, QLatin1Char('0'))))
                          .convertToFormat(QImage::Format_ARGB32);
  }
  return frames;
}

// Uses the number of rows so far as the offset of the next page and ends on an empty page, so the
// page size need not be known here.
QList<OutputFile> history() {
  QList<OutputFile> rows;
  for (;;) {
    const QList<OutputFile> page =
        test_support::awaitTask(Cache::database().getHistory(static_cast<int>(rows.size()), TaskFrom::all));
    if (page.isEmpty()) return rows;
    rows += page;
  }
}

// An ffmpeg filter graph: a plain background with a moving test pattern laid at 16,16. Dividing by
// 10 before doubling keeps the pattern's sides even, about a fifth of the screen's: 1366 gives 136
// * 2 = 272.
QString screenRecording(QSize size) {
  return QString(
             "color=c=0x30507a:size=%1x%2:rate=25[screen];testsrc2=size=%3x%4:rate=25[window];"
             "[screen][window]overlay=16:16")
      .arg(size.width())
      .arg(size.height())
      .arg(size.width() / 10 * 2)
      .arg(size.height() / 10 * 2);
}

QString makePicture(const QString& dir, const QString& name, const QStringList& recipe) {
  const QString path = QDir(dir).filePath(name);
  // "%" doubled: the output name is meant literally.
  fixtures::runTool("/usr/bin/convert", recipe + QStringList{QString(path).replace("%", "%%")});
  EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
  return path;
}

// The stored pixels are 40x20, red above blue. Orientation 6 asks for a quarter turn clockwise, so
// a reader that honours it shows 20x40 with red on the right.
QString rotatedExifJpeg(const QString& dir, const QString& name) {
  const QString plain = makePicture(
      dir, "plain-" + name, {"-size", "40x10", "xc:red", "-size", "40x10", "xc:blue", "-append", "-quality", "95"});
  QFile in(plain);
  in.open(QIODevice::ReadOnly);
  const QByteArray jpeg = in.readAll();
  in.close();
  QFile::remove(plain);
  // APP1 "Exif" with one big-endian IFD entry: Orientation (0x0112), SHORT, 1, value 6.
  QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);
  // The lengths are passed explicitly because these literals contain zero bytes, which would
  // otherwise end the string early.
  tiff += QByteArray("\x00\x01", 2);
  tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00", 12);
  tiff += QByteArray("\x00\x00\x00\x00", 4);
  const QByteArray app1 = QByteArray("Exif\x00\x00", 6) + tiff;
  QByteArray segment("\xff\xe1", 2);
  // A JPEG segment's length counts its own two bytes but not the marker. Here 6 bytes of "Exif"
  // header and 26 of TIFF make 32, so 34 is stored, high byte first.
  const quint16 length = qToBigEndian<quint16>(static_cast<quint16>(app1.size() + 2));
  segment += QByteArray(reinterpret_cast<const char*>(&length), 2) + app1;
  const QString path = QDir(dir).filePath(name);
  QFile out(path);
  out.open(QIODevice::WriteOnly);
  // The first two bytes are the JPEG start marker, and the Exif segment has to follow it.
  out.write(jpeg.left(2) + segment + jpeg.mid(2));
  return path;
}

// The settings box is written only after Cache::init() has been awaited, and TaskHelper is
// initialised last with the same tool paths.
void ImageTest::SetUp() {
  Cache::resetForTesting();
  test_support::awaitTask(Cache::init());
  Analytics::resetForTesting();
  ErrorCatcher::resetForTesting();
  test_support::awaitTask(Cache::settingsBox().put("useLocalFfmpeg", "/usr/bin/ffmpeg"));
  test_support::awaitTask(Cache::settingsBox().put("useLocalMagick", "/usr/bin/convert"));
  const QString support = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  test_support::awaitTask(
      TaskHelper::instance().initialize(support, "/usr/bin/ffmpeg", "/usr/bin/convert", QDir::tempPath()));
}

void ImageTest::TearDown() {
  ErrorCatcher::resetForTesting();
  Cache::resetForTesting();
}

QString ImageTest::folder(const QString& name) const {
  const QString path = QDir(scratch()).filePath(name);
  QDir().mkpath(path);
  return path;
}

// Shares the fixture's feedback object, whose toasts queueAndFinish and runOne read.
std::unique_ptr<TaskProvider> ImageTest::makeProvider() { return std::make_unique<TaskProvider>(feedback); }

void ImageTest::add(TaskProvider& provider, const QStringList& paths) {
  test_support::awaitTask(provider.addInputImages(paths, nullptr), 120000);
}

// Waits first for the completion callback or a new toast, so a refused task ends the wait early,
// and then for the provider's outputs to empty. A toast without the callback counts as failure.
bool ImageTest::queueAndFinish(TaskProvider& provider, const InputImageList& inputs, TaskFrom from) {
  const auto toastsBefore = feedback->toasts().size();
  // Shared with the callback, which may still run after a timeout has ended this function.
  auto finished = std::make_shared<int>(0);
  provider.addToQueue(inputs, nullptr, from, [finished] { ++*finished; });
  if (!test_support::waitUntil([&] { return *finished > 0 || feedback->toasts().size() > toastsBefore; }, 60000)) {
    return false;
  }
  if (*finished == 0) return false;
  return test_support::waitUntil([&] { return provider.outputs.isEmpty(); }, 180000);
}

// The screen is opened before adding, since the inputs are looked up under its name. The checks do
// not stop the test, so an empty history yields a row marked failed that the caller can still
// inspect.
OutputFile ImageTest::runOne(TaskProvider& provider, const QString& screen, TaskFrom from, const QString& path) {
  provider.openScreen(screen);
  add(provider, {path});
  const InputImageList inputs = provider.inputImages.count(screen) ? provider.inputImages.at(screen) : InputImageList{};
  EXPECT_EQ(inputs.size(), 1) << feedback->toasts().join("; ").toStdString();
  EXPECT_TRUE(queueAndFinish(provider, inputs, from));
  const QList<OutputFile> rows = history();
  EXPECT_FALSE(rows.isEmpty());
  return rows.value(0, OutputFile(from, MediaInformation{}, path, OutputStatus::failed));
}

}  // namespace image_test
