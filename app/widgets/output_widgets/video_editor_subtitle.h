#pragma once

#include <QStringList>
#include <QWidget>

#include "models/output_file.h"

// The summary of a playground export in the outputs list: the tool tag, the number of clips,
// the length (the document's while pending, else the produced file's), the produced file's
// resolution once done, and below it the time the task took.
class VideoEditorSubtitle : public QWidget {
  Q_OBJECT

 public:
  VideoEditorSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent = nullptr);

  // The texts after the tag: "<n> Clip(s)" and the length.
  static QStringList texts(const OutputFile& outputFile, bool pending);
};
