#pragma once

#include <optional>

#include <QSize>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

// Picture sizes as ImageMagick's `identify` reads them (it knows formats ffprobe does not, such
// as HEIC), turned the way the picture is shown: an EXIF orientation of a quarter turn swaps
// width and height, as "-auto-orient" and the previews do.
namespace ImageSizeReader {

// The program and leading arguments of `identify` beside the configured magick: ".../convert"
// gives ".../identify", anything else "<magick> identify". Empty when magick is not set.
QStringList identifyCommand(const QString& magickProgram);
// The arguments that print "<width> <height> <orientation>" for the first frame of `path`.
QStringList identifyArguments(const QString& path);
// Reads the first line of that output: two sides in plain digits within
// OptionBounds::kPictureSide, then the orientation; nothing for anything else.
std::optional<QSize> parse(const QString& output);

// The size in the header of a one-picture JPEG, PNG or BMP file, read here without starting a
// process (an ImageMagick start costs a good share of a small picture's conversion), turned
// the same way. Nothing for any other file: `read` measures it.
std::optional<QSize> readHeader(const QString& path);

// Runs identify with the calling thread's magick setting. Nothing when the file is not a
// picture it reads; throws std::runtime_error when identify cannot run at all.
QCoro::Task<std::optional<QSize>> read(QString path);

}  // namespace ImageSizeReader
