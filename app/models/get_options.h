#pragma once

#include "models/output_file.h"
#include "utils/json_read.h"

// The options a finished task ran with, as one JSON map for its usage record; null for the
// audio metadata tool and for `all`. Merger entries leave out the trim and the input data, an
// editor export its clips and probed information. A record without its tool's options (which
// queueing always sets) gives null rather than failing.
Json getOptions(const OutputFile& file);
