#pragma once

#include <QStringList>
#include <QWidget>

class OutputFile;

// The facts of one side of an image task: the rows Size, Resolution and Extension Name of its
// image facts (nothing when the record has none for that side).
class ImageFileInfo : public QWidget {
  Q_OBJECT

 public:
  ImageFileInfo(const OutputFile& outputFile, bool isOutput, QWidget* parent = nullptr);

  // "label: value" per row.
  const QStringList& lines() const { return _lines; }

 private:
  QStringList _lines;
};
