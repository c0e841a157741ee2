#pragma once

#include "utils/error_catcher/error_handler.h"

// Writes each report to the console log: the error, a rule line, the stack text.
class ConsoleLogHandler : public ErrorHandler {
 public:
  static constexpr const char* ruleLine =
      "=====================================++=====================================";

  QCoro::Task<bool> handle(Report report) override;
};
