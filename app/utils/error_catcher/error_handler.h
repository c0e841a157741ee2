#pragma once

#include <qcoro/qcorotask.h>

#include "utils/error_catcher/report.h"

// A report handler: the catcher hands it each report and does not look at the answer.
class ErrorHandler {
 public:
  virtual ~ErrorHandler();
  virtual QCoro::Task<bool> handle(Report report) = 0;
};
