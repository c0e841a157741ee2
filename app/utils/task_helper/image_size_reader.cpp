#include "utils/task_helper/image_size_reader.h"

#include <stdexcept>

#include <QDir>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QRegularExpression>

#include "utils/option_bounds.h"
#include "utils/task_helper/task_helper.h"
#include "utils/task_helper/task_helper_session.h"

namespace ImageSizeReader {

namespace {

// One side as identify prints it: plain digits, no sign or leading zero, within the sides a
// picture can have; anything else is not identify's answer about a picture.
std::optional<int> pictureSide(const QString& text) {
  static const QRegularExpression plain(QStringLiteral("^[1-9][0-9]{0,9}$"));
  if (!plain.match(text).hasMatch()) return std::nullopt;
  const qlonglong side = text.toLongLong();
  if (!OptionBounds::kPictureSide.holds(side)) return std::nullopt;
  return static_cast<int>(side);
}

}  // namespace

QStringList identifyCommand(const QString& magickProgram) {
  if (magickProgram.isEmpty()) return {};
  const QFileInfo program(magickProgram);
  if (program.fileName() == QLatin1String("convert")) {
    return {program.dir().filePath(QStringLiteral("identify"))};
  }
  return {magickProgram, QStringLiteral("identify")};
}

QStringList identifyArguments(const QString& path) {
  // -ping reads the header only (the first line is the first frame). The name is absolute, so
  // it never reads as an option or a "format:" prefix; the frame range after it makes
  // ImageMagick 6 take it literally ("%d" and "[...]" in it are not patterns).
  return {QStringLiteral("-ping"), QStringLiteral("-format"), QStringLiteral("%w %h %[orientation]\n"),
          TaskHelperBase::absolutePath(path) + QStringLiteral("[0--1]")};
}

std::optional<QSize> parse(const QString& output) {
  const QString line = output.section(QLatin1Char('\n'), 0, 0).trimmed();
  const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  const std::optional<int> w = pictureSide(parts[0]);
  const std::optional<int> h = pictureSide(parts[1]);
  if (!w || !h) return std::nullopt;
  const QString orientation = parts.value(2);
  const bool quarterTurn = orientation == QLatin1String("LeftTop") || orientation == QLatin1String("RightTop") ||
                           orientation == QLatin1String("RightBottom") || orientation == QLatin1String("LeftBottom");
  return quarterTurn ? QSize(*h, *w) : QSize(*w, *h);
}

std::optional<QSize> readHeader(const QString& path) {
  QImageReader reader(path);
  // By the bytes, not the name; formats that can hold several pictures (GIF, TIFF, WebP) are
  // left to identify, whose first-frame size a header's canvas size need not be.
  reader.setDecideFormatFromContent(true);
  static const QList<QByteArray> kOnePictureFormats{"jpeg", "png", "bmp"};
  if (!kOnePictureFormats.contains(reader.format())) return std::nullopt;
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return std::nullopt;
  return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? size.transposed() : size;
}

QCoro::Task<std::optional<QSize>> read(QString path) {
  const QString magick = TaskHelper::instance().magickPath.value_or(QString());
  QStringList command = identifyCommand(magick);
  if (command.isEmpty()) throw std::runtime_error("ImageMagick is not set up");
  const QString program = command.takeFirst();
  TaskHelperSessionPtr session =
      TaskHelperSession::create(program, command + identifyArguments(path), {}, {});
  QCoro::Task<void> started = session->start();
  co_await std::move(started);
  QCoro::Task<int> exited = session->waitForExit();
  const int exitCode = co_await std::move(exited);
  if (exitCode != 0) co_return std::nullopt;
  co_return parse(session->stdout());
}

}  // namespace ImageSizeReader
