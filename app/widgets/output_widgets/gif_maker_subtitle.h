#pragma once

#include <QStringList>
#include <QWidget>

#include "models/output_file.h"

// The GIF maker's summary in an output row: the tool badge, the input's extension, "→", "GIF",
// the frame rate (unless "copy") and the size (the preset or the input's while pending, the
// output's after success); under it the trim range and the time taken.
class GifMakerSubtitle : public QWidget {
  Q_OBJECT

 public:
  GifMakerSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr);

  // The texts after the badge ("MP4", "→", "GIF", "10 FPS", "360p").
  static QStringList texts(const OutputFile& outputFile, bool pending);
};
