#include "screens/viewers/image_loader.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "utils/task_helper/picture_reader.h"
#include "utils/task_helper/task_helper.h"
#include "utils/temp_folders.h"

namespace ImageLoader {

namespace {

QImage decode(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  return reader.read();
}

}  // namespace

bool readableByQt(const QString& path) {
  QImageReader reader(path);
  return reader.canRead();
}

QCoro::Task<QImage> load(QString path, std::chrono::milliseconds magickTimeout) {
  const QFileInfo info(path);
  if (!info.isFile()) co_return QImage();
  QImage image = co_await QtConcurrent::run(decode, path);
  if (!image.isNull()) co_return image;

  // Qt has no reader for it: ImageMagick writes the first frame as a PNG we can read.
  // Private to this user (0700), removed with everything in it (or swept by a later start).
  QTemporaryDir folder(TempFolders::pattern());
  if (!folder.isValid()) co_return QImage();
  const QString png = folder.filePath(QStringLiteral("picture.png"));
  try {
    // Absolute paths, read literally: a name never reads as an option, a "format:" prefix or
    // a "%d" / "[...]" pattern.
    const QStringList args = PictureReader::magickArguments(path, png);
    TaskHelperSessionPtr session = co_await TaskHelper::instance().runMagick(args, {});
    QTimer::singleShot(magickTimeout, session.get(), [raw = session.get()] { raw->terminate(); });
    const int exitCode = co_await session->waitForExit();
    if (exitCode != 0) co_return QImage();
  } catch (const std::exception&) {
    co_return QImage();
  }
  image = co_await QtConcurrent::run(decode, png);
  co_return image;
}

}  // namespace ImageLoader
