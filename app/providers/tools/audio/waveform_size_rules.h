#pragma once

#include <optional>

#include <QSize>
#include <QString>

struct ImageWithSize;

// How the waveform tool's width, height and ratio fields move together, for the tool-wide
// options and a file's own alike. A ratio's number is width / height; "Auto" counts as 1.
// A side below 1 (an emptied field) is never stored and never divides. Every side a rule gives
// lies within OptionBounds::kVideoSide and is the one the video is made at: lowered to an even
// number (H.264 in 4:2:0 takes no odd side).
namespace WaveformSizeRules {

// `side` lowered to an even number, as the task makes it (a side below 2 stays: it is refused).
int madeSide(int side);

// The number of a ratio name of videoRatioValues ("Auto" and unknown names: 1).
double ratioNumber(const QString& ratio);

// Width typed: the new width, and unless the ratio is "Auto" the height trunc(width / r).
// Null for a width below 1 (the fields keep their values).
std::optional<QSize> widthTyped(QSize current, const QString& ratio, int width);
// Height typed: the new height, and unless "Auto" the width trunc(height x r). Null below 1.
std::optional<QSize> heightTyped(QSize current, const QString& ratio, int height);
// Ratio chosen: when W / H is above r the width becomes trunc(H x r), otherwise the height
// trunc(W / r) ("Auto" squares the shorter side). A pair with an empty side stays.
QSize ratioChosen(QSize current, const QString& ratio);
// "Use size of background image": the picture's size, sides cut to whole numbers; a picture
// larger than a frame can be is scaled down to fit, keeping its shape.
QSize pictureSize(const ImageWithSize& picture);

}  // namespace WaveformSizeRules
