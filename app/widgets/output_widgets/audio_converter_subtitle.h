#pragma once

#include <QStringList>
#include <QWidget>

#include "models/output_file.h"

// The audio converter's summary in an output row: the tool badge, the formats before and
// after, the bit rate and the sample rate; under it the trim range and the time taken.
class AudioConverterSubtitle : public QWidget {
  Q_OBJECT

 public:
  AudioConverterSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr);

  // The texts after the badge on the first line, in order ("WAV", "→", "MP3", "1411 kbps",
  // "44 kHz"); the bit rate is left out when a "copy" input tells none of at least 1000 bit/s.
  static QStringList formatTexts(const OutputFile& outputFile, bool pending);
};
