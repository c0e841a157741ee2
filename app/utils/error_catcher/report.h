#pragma once

#include <QString>

#include "utils/json_read.h"

// One error report, handed to every report handler. The two maps are the catcher's device and
// application facts at the time of the report; `error` and `stackTrace` are their text forms.
struct Report {
  QString type;  // "ui", "other", "ffmpeg" or "magick"
  Json deviceParameters = Json::object();
  Json applicationParameters = Json::object();
  QString error;
  QString stackTrace;
};
