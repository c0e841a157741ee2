#include "utils/task_helper/picture_reader.h"

#include <algorithm>
#include <exception>

#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "utils/task_helper/task_helper.h"
#include "utils/temp_folders.h"

namespace PictureReader {

namespace {

QImage decode(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  return reader.read();
}

}  // namespace

QStringList magickArguments(const QString& path, const QString& png, std::optional<QSize> fitIn) {
  // "[0--1]" makes ImageMagick 6 read the name literally ("[0]" would expand a "%d" in it);
  // "-delete 1--1" then keeps the first frame.
  QString out = png;
  out.replace(QLatin1Char('%'), QStringLiteral("%%"));
  QStringList args{TaskHelperBase::absolutePath(path) + QStringLiteral("[0--1]"), QStringLiteral("-delete"),
                   QStringLiteral("1--1"), QStringLiteral("-auto-orient")};
  if (fitIn) {
    // ">" only shrinks; the aspect is kept, each side at least 1.
    args << QStringLiteral("-thumbnail")
         << QStringLiteral("%1x%2>").arg(std::max(1, fitIn->width())).arg(std::max(1, fitIn->height()));
  }
  args << QStringLiteral("png:") + out;
  return args;
}

QCoro::Task<QImage> read(QString path, std::optional<QSize> fitIn) {
  if (!QFileInfo(path).isFile()) co_return QImage();
  QImage image = co_await QtConcurrent::run(decode, path);
  if (!image.isNull()) co_return image;
  // Private to this user, removed with its contents (or swept by a later start, see TempFolders).
  QTemporaryDir folder(TempFolders::pattern());
  if (!folder.isValid()) co_return QImage();
  const QString png = folder.filePath(QStringLiteral("picture.png"));
  try {
    TaskHelperSessionPtr session = co_await TaskHelper::instance().runMagick(magickArguments(path, png, fitIn), {});
    QTimer::singleShot(30000, session.get(), [raw = session.get()] { raw->terminate(); });
    QCoro::Task<int> exited = session->waitForExit();
    const int exitCode = co_await std::move(exited);
    if (exitCode != 0) co_return QImage();
  } catch (const std::exception&) {
    co_return QImage();
  }
  image = co_await QtConcurrent::run(decode, png);
  co_return image;
}

}  // namespace PictureReader
