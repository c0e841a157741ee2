/*
 * Makes empty widgets that serve as gaps: one dimension is fixed, rounded to whole pixels, and the
 * other is left to the layout.
 */
#include "widgets/size_box.h"

#include <QSizePolicy>
#include <QWidget>

namespace SizeBox {

QWidget* w(double width, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setFixedWidth(qRound(width));
  box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
  return box;
}

QWidget* h(double height, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setFixedHeight(qRound(height));
  box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  return box;
}

}  // namespace SizeBox
