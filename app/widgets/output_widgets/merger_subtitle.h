#pragma once

#include <QStringList>
#include <QWidget>

#include "models/output_file.h"

// The merger's summary in an output row: the tool badge, the number of merged videos, the
// length (the stored inputs' trimmed lengths while pending, the output's once done), the frame
// size and the container; under it the time taken.
class MergerSubtitle : public QWidget {
  Q_OBJECT

 public:
  MergerSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr);

  // The texts after the badge, in order ("2 Video(s)", "00:30", "1920 x 1080", "MP4").
  static QStringList summaryTexts(const OutputFile& outputFile, bool pending);
};
