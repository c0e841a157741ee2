#pragma once

#include <QString>

#include "utils/json_read.h"

namespace fixtures {

// What `ffprobe -v quiet -print_format json -show_format -show_streams -show_chapters <path>`
// prints of `path`, key for key and in its order, read in the test's own process with the
// libraries ffprobe is built on (the ones the program's player loads anyway). The tests read
// thousands of outputs; a start of ffprobe costs more than the read itself, many times over
// on a busy machine. A null Json, with a test failure, when ffprobe would not read it.
Json probeReport(const QString& path);

}  // namespace fixtures
