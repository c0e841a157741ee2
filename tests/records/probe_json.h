#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <QString>

#include "utils/json_read.h"

namespace records_test {

// The report the app reads, as ffprobe gives it with the app's own probe arguments (fixtures::probeReport).
Json probeJson(const QString& path);

// The key names of a JSON map, in order.
std::vector<std::string> keysOf(const Json& map);

}  // namespace records_test

// Readable failure messages for Qt text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
