/*
 * Writes three separate warnings; noquote keeps line breaks in the texts from being escaped.
 */
#include "utils/error_catcher/console_log_handler.h"

#include <QDebug>

QCoro::Task<bool> ConsoleLogHandler::handle(Report report) {
  qWarning().noquote() << report.error;
  qWarning().noquote() << ruleLine;
  qWarning().noquote() << report.stackTrace;
  co_return false;
}
