#pragma once

class QWidget;

// Fixed gaps for rows and columns of a layout.
namespace SizeBox {

QWidget* w(double width, QWidget* parent = nullptr);
QWidget* h(double height, QWidget* parent = nullptr);

}  // namespace SizeBox
