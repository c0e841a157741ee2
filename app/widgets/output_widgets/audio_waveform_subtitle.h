#pragma once

#include <QStringList>
#include <QWidget>

#include "models/output_file.h"

// The waveform video's summary in an output row: the tool badge, the size (the queued one while
// pending, the output's measured one after success) and the shape; under it the trim range and
// the time taken.
class AudioWaveformSubtitle : public QWidget {
  Q_OBJECT

 public:
  AudioWaveformSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr);

  // The size the queued task makes ("640x360") while pending, else empty (the measured resolution is shown).
  static QString pendingSizeText(const OutputFile& outputFile, bool pending);
  // The stored shape in capital case ("Circle", "Horizontal").
  static QString typeText(const OutputFile& outputFile);
};
