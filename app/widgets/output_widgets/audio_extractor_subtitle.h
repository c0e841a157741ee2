#pragma once

#include <QStringList>
#include <QWidget>

#include "models/output_file.h"

// The audio extractor's summary in an output row: the tool badge, the input's extension, "→"
// and the format (while pending) or the output's extension; under it the trim range and the
// time taken.
class AudioExtractorSubtitle : public QWidget {
  Q_OBJECT

 public:
  AudioExtractorSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr);

  // The texts after the badge ("MOV", "→", "MP3").
  static QStringList formatTexts(const OutputFile& outputFile, bool pending);
};
