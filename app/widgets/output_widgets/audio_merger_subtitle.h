#pragma once

#include <QStringList>
#include <QWidget>

#include "models/output_file.h"

// The audio merger's summary in an output row: the tool badge, the number of merged files, the
// length (the stored inputs' trimmed lengths while pending, the output's once done) and the
// format; after success the chosen sample rate and bit rate; then the time taken.
class AudioMergerSubtitle : public QWidget {
  Q_OBJECT

 public:
  AudioMergerSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr);

  // The first line after the badge ("2 Audio file(s)", "02:00", "MP3").
  static QStringList summaryTexts(const OutputFile& outputFile, bool pending);
  // The second line: only after success and only for rates that are not "copy".
  static QStringList rateTexts(const OutputFile& outputFile, bool pending);
};
