#pragma once

#include <functional>

#include <QString>

class QWidget;

// Small controls the image pages and panels share.
namespace ImagePageParts {

// A quality field: whole numbers, hint "80", `width` by `height`.
QWidget* qualityField(int value, std::function<void(int)> onChanged, int width, int height);
// A check box `box` points square followed by `label`; a cleared box reports false.
QWidget* checkbox(bool value, std::function<void(bool)> onChanged, int box, const QString& label);
// A text of `size` points in the text colour.
QWidget* text(const QString& text, double size = 14);

}  // namespace ImagePageParts
