#pragma once

#include <chrono>

#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

// Reads a picture for the image viewer, off the user-interface thread. Formats Qt reads itself
// are decoded directly; others (HEIC, WebP, ...) are turned into a PNG by ImageMagick in a
// private temporary folder first. A null image means it cannot be shown.
namespace ImageLoader {

// Whether Qt can decode the file by itself (by its content, not its name).
bool readableByQt(const QString& path);
QCoro::Task<QImage> load(QString path, std::chrono::milliseconds magickTimeout = std::chrono::seconds(30));

}  // namespace ImageLoader
