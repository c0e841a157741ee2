#pragma once

#include <QStringList>
#include <QWidget>

class OutputFile;

// The GIF compressor's summary, as the image compressor's with its own badge and quality.
class GifImageCompressorSubtitle : public QWidget {
  Q_OBJECT

 public:
  GifImageCompressorSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr);

  // The texts after the badge on the first line.
  static QStringList firstTexts(const OutputFile& outputFile, bool pending);
};
