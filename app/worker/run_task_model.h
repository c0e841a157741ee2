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
  // Run in order; the tools always give exactly one.
  QList<RunTaskArgs> commands;
  QString outputPath;
  QStringList inputPaths;
  // true: one magick run of the first command; false: one ffmpeg run per command.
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
