#pragma once

#include <QString>
#include <QStringList>

// The file extensions (without the dot, lower case) that the tool pages take for each kind of
// input, in the order the pickers offer them.
namespace InputExtensions {

// mp4, mkv, avi, mov, flv, webm, wmv, mpg, mpeg, 3gp
const QStringList& video();
// The eighteen audio extensions, mp3 to ram.
const QStringList& audio();
// jpg, jpeg, png, webp, bmp, tiff, heic
const QStringList& image();

// The text after the last dot of the path's last component, lower-cased; empty without a dot.
QString lowerExtensionOf(const QString& path);

}  // namespace InputExtensions
