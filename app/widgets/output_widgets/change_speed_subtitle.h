#pragma once

#include <QStringList>
#include <QWidget>

#include "models/output_file.h"

// The speed changer's summary in an output row: the tool badge, the speed chip, the input and
// output lengths; under it (not while a trimmed task waits) the trim range, the sizes and the
// time taken.
class ChangeSpeedSubtitle : public QWidget {
  Q_OBJECT

 public:
  ChangeSpeedSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr);

  // The lengths of the first line: input, "→", output ("01:00", "→", "00:30").
  static QStringList lengthTexts(const OutputFile& outputFile, bool pending);
  // The sizes of the second line: the input's and, after success, "→" and the output's.
  static QStringList sizeTexts(const OutputFile& outputFile, bool pending);
  // Whether the second line is shown: not while a trimmed task is pending.
  static bool showsSecondLine(const OutputFile& outputFile, bool pending);
};
