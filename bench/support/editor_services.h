#pragma once

#include <chrono>
#include <vector>

#include <QSizeF>
#include <QStringList>

#include "models/clip_model.h"
#include "models/video_editor_options.h"
#include "providers/video_editor_provider.h"

// The playground benchmarks' editor: the program's own player over libmpv and a probe that runs
// ffprobe to its end, with the run's database, toasts kept in memory and no settle after a load.
namespace bench {

// `drawPicture`: the player draws (a GL context under X); without it only its clock runs.
VideoEditorServices editorServices(bool drawPicture);

// Each file as one clip of its whole length shown at `size`, probed with ffprobe.
struct WholeClips {
  std::vector<ClipModel> clips;
  VideoEditorOptions::Infos infos;
};
WholeClips wholeClips(const QStringList& files, QSizeF size);
// The playground's length: its clips' lengths as the editor counts them.
std::chrono::microseconds totalLength(const std::vector<ClipModel>& clips);

}  // namespace bench
