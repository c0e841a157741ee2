#pragma once

#include <QString>

// The tooltips of the flip and rotate buttons, the same in the image editor and the video tool.
namespace FlipRotateTexts {

inline QString flipHorizontally() { return QStringLiteral("Flip horizontally"); }
inline QString flipVertically() { return QStringLiteral("Flip vertically"); }
inline QString rotateLeft() { return QStringLiteral("Rotate left"); }
inline QString rotateRight() { return QStringLiteral("Rotate right"); }

}  // namespace FlipRotateTexts
