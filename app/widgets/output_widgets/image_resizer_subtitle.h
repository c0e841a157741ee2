#pragma once

#include <QStringList>
#include <QWidget>

class OutputFile;

// The resizer's summary: the input's size in pixels, then its format and the size to be made ("~" when one side follows
// the picture's ratio) while pending, else "→", the output's pixels and bytes; the applied edits and the time below.
class ImageResizerSubtitle : public QWidget {
  Q_OBJECT

 public:
  ImageResizerSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr);

  // The texts after the badge on the first line.
  static QStringList firstTexts(const OutputFile& outputFile, bool pending);
};
