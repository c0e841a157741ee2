#pragma once

#include <QStringList>
#include <QWidget>

class OutputFile;

// The image compressor's summary: the input's size, "→", the quality while pending else the output's size, the input's format; once finished the size-change badge and the applied edits; the time.
class ImageCompressorSubtitle : public QWidget {
  Q_OBJECT

 public:
  ImageCompressorSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr);

  // The texts after the badge on the first line.
  static QStringList firstTexts(const OutputFile& outputFile, bool pending);
};
