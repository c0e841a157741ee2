#pragma once

#include <QWidget>

#include "models/output_file.h"

// The metadata tool's summary in an output row: the tool badge and "Metadata changed"; under
// it the time taken.
class AudioMetadataSubtitle : public QWidget {
  Q_OBJECT

 public:
  AudioMetadataSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr);
};
