/*
 * Fills a task record by moving its arguments in; needsVideo, keepSmallerInput and unnoted keep
 * their defaults until set separately.
 */
#include "worker/run_task_model.h"

RunTaskModel::RunTaskModel(QString id_, QList<RunTaskArgs> commands_, QString outputPath_, QStringList inputPaths_,
                           bool isImage_, bool deleteOriginal_)
    : id(std::move(id_)),
      commands(std::move(commands_)),
      outputPath(std::move(outputPath_)),
      inputPaths(std::move(inputPaths_)),
      isImage(isImage_),
      deleteOriginal(deleteOriginal_) {}
