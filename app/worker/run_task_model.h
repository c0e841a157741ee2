#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include "worker/run_task_args.h"

// One queued task, copied into the worker's queue. Its id is the id of the task's output record.
struct RunTaskModel {
  RunTaskModel(QString id, QList<RunTaskArgs> commands, QString outputPath, QStringList inputPaths, bool isImage,
               bool deleteOriginal);

  QString id;
  // Run in order. An image task's runs after the first each write a candidate at their own
  // output path: the smallest picture of all is kept at `outputPath`, and a candidate that cannot
  // be made is dropped.
  QList<RunTaskArgs> commands;
  QString outputPath;
  QStringList inputPaths;
  // true: one magick (or ffmpeg, by its first word) run per command; false: one ffmpeg run per command.
  bool isImage = false;
  // true: the inputs are deleted once the task has succeeded.
  bool deleteOriginal = false;
  // true: an ffmpeg output that holds no video stream is a failure (ffmpeg exits 0 when a
  // picture's single frame is lost on the way and writes the audio alone).
  bool needsVideo = false;
  // true: a picture no smaller than its one input is replaced by the input's own bytes (a
  // compressor whose output has the input's format never hands back a larger file).
  bool keepSmallerInput = false;
  // Why the output's record could not be noted (see OutputJournal): when set, the task fails
  // with it before any program starts.
  QString unnoted;

  bool operator==(const RunTaskModel&) const = default;
};

Q_DECLARE_METATYPE(RunTaskModel)
