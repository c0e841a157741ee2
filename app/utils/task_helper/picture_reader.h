#pragma once

#include <optional>

#include <QImage>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

// A picture for a preview, turned upright as the image tools turn it ("-auto-orient"): Qt
// decodes what it can; any other format (HEIC, WebP, TIFF without a Qt plugin) is written to a
// PNG by ImageMagick in a private temporary folder first (its first frame only). A null image
// means it cannot be shown.
namespace PictureReader {

// The magick arguments that write the first frame of `path`, upright, as the PNG `png`; when
// `fitIn` is given, shrunk to fit inside it (a preview of a huge picture stays small).
QStringList magickArguments(const QString& path, const QString& png, std::optional<QSize> fitIn = std::nullopt);
QCoro::Task<QImage> read(QString path, std::optional<QSize> fitIn = std::nullopt);

}  // namespace PictureReader
