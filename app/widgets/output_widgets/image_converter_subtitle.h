#pragma once

#include <QStringList>
#include <QWidget>

class OutputFile;

// The image converter's summary: input format, then the target and input size while pending, else "→", the output's format and size; the applied edits and the time below.
class ImageConverterSubtitle : public QWidget {
  Q_OBJECT

 public:
  ImageConverterSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr);

  // The texts after the badge on the first line.
  static QStringList firstTexts(const OutputFile& outputFile, bool pending);
};
