#pragma once

#include <QStringList>
#include <QWidget>

class OutputFile;

// The crop / flip / rotate summary: the input's format while pending, else the output's format and size; the applied
// edits (even empty) and the time below.
class ImageCropFlipRotateSubtitle : public QWidget {
  Q_OBJECT

 public:
  ImageCropFlipRotateSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr);

  // The texts after the badge on the first line.
  static QStringList firstTexts(const OutputFile& outputFile, bool pending);
};
