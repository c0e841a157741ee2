#pragma once

#include <stdexcept>
#include <string>

#include <QString>

// A queueing operation that turns the user's choices down (an emptied size, an unknown ratio, a
// padding text that is no colour): the queueing wrapper shows its text instead of the generic
// failure toast and files no error report, since nothing went wrong in the program.
class QueueRefused : public std::runtime_error {
 public:
  explicit QueueRefused(const QString& message) : std::runtime_error(message.toStdString()) {}

  QString message() const { return QString::fromStdString(what()); }
};
