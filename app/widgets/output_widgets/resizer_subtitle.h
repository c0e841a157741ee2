#pragma once

#include <QStringList>
#include <QWidget>

#include "models/output_file.h"

// The resizer's summary in an output row: the tool badge, the input's size, an arrow and the
// asked size (while pending) or the output's size and file size (once done); under it the
// trim range and the time taken.
class ResizerSubtitle : public QWidget {
  Q_OBJECT

 public:
  ResizerSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr);

  // The size text ("1280 x 720 → 1920 x 1080") and, once done, the output's file size.
  static QStringList summaryTexts(const OutputFile& outputFile, bool pending);
};
