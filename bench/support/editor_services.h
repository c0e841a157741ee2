#pragma once

#include "providers/video_editor_provider.h"

// The playground benchmarks' editor: the program's own player over libmpv and a probe that runs
// ffprobe to its end, with the run's database, toasts kept in memory and no settle after a load.
namespace bench {

// `drawPicture`: the player draws (a GL context under X); without it only its clock runs.
VideoEditorServices editorServices(bool drawPicture);

}  // namespace bench
