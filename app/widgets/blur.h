#pragma once

#include <QImage>

// A Gaussian blur of `image` with standard deviation `sigma` (logical pixels times the image's
// device pixel ratio), approximated by three box blurs; edges are clamped.
QImage gaussianBlur(const QImage& image, double sigma);
