/*
 * Gives each newly built record its own UUID, so two records built from equal arguments compare
 * unequal.
 */
#include "worker/run_task_args.h"

#include <QUuid>

RunTaskArgs::RunTaskArgs(QStringList args_, std::chrono::microseconds duration_, QString outputPath_)
    : argId(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      args(std::move(args_)),
      duration(duration_),
      outputPath(std::move(outputPath_)) {}
