#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "models/output_file.h"

// The compressor's summary in an output row: the tool badge, the size before and, once the task
// succeeded, after, and the container; under it the trim range, the size-change badge once the task
// succeeded, and the time taken.
class CompressorSubtitle : public QWidget {
  Q_OBJECT

 public:
  CompressorSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr);

  // The texts after the badge on the first line ("1.20 MB", "→", "MP4" while pending; "1.20 MB", "→", "400.00 KB",
  // "MP4" after).
  static QStringList sizeTexts(const OutputFile& outputFile, bool pending);
  // "60.0% smaller", "-12.5% larger" for the input and output sizes in bytes.
  static QString sizeChangeText(qint64 inputSize, qint64 outputSize);
  // Green at 80 % when the file did not grow (or the change is not a number), red when it did.
  static QColor sizeChangeColor(qint64 inputSize, qint64 outputSize);
};
