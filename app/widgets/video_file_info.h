#pragma once

#include <QStringList>
#include <QWidget>

class OutputFile;
class MediaInformation;

// The facts of one side of a task (its input's or its output's media information) as one
// left-aligned column: the format rows, METADATA with the container's tags, then a section per
// kind of stream present ("Video Streams", "Audio Streams", "Subtitle Streams"), each stream
// headed STREAM and its position among the streams of its kind, with its rows and, when it has
// tags, STREAM METADATA and the tags. Labels are in capital case. A side without information
// (an output the probe gave nothing for) shows nothing.
class VideoFileInfo : public QWidget {
  Q_OBJECT

 public:
  VideoFileInfo(const OutputFile& outputFile, bool isOutput, QWidget* parent = nullptr);

  // Every text shown, top to bottom (labels and values of a row as "label: value").
  const QStringList& lines() const { return _lines; }

 private:
  void build(const MediaInformation& info);

  QStringList _lines;
};
