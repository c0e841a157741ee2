#pragma once

#include <QStringList>
#include <QWidget>

#include "models/output_file.h"

// The flip / rotate summary in an output row: the tool badge, the input's size, "→", the turn
// (unless 0) and a filled glyph for each mirror; under it the trim range and the time taken.
class FlipRotateSubtitle : public QWidget {
  Q_OBJECT

 public:
  FlipRotateSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr);

  // The texts after the input's size: "→" and, unless 0 or 360, the turn ("90°"); nothing when
  // the task neither turns nor mirrors.
  static QStringList turnTexts(const OutputFile& outputFile);
};
