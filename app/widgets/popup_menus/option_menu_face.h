#pragma once

#include <QString>
#include <QWidget>

#include "widgets/text_label.h"

class MyPopupMenuItem;

// The face the option menus share (codec, container, resolution, quality): the current choice
// in the text colour inside a box of the surface colour with a 1-wide border in the border
// colour and corner radius 6, padded 4 by 2 when compact and 10 by 4 otherwise.
class OptionMenuFace : public TextLabel {
  Q_OBJECT

 public:
  OptionMenuFace(const QString& text, bool compact, double fontSize, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Rows of the option menus. `current` rows sit on the accent and read white.
namespace OptionMenuRows {

// One line of `fontSize` at normal weight; `secondary` draws it in the secondary text colour.
MyPopupMenuItem* singleLine(const QString& value, const QString& label, bool current, bool enabled, double height,
                            double fontSize, bool secondary = false);
// The name above the subtitle, the subtitle at 60 % of the text colour unless current.
MyPopupMenuItem* twoLines(const QString& value, const QString& name, const QString& subtitle, bool current,
                          double nameSize, double subtitleSize);

}  // namespace OptionMenuRows
