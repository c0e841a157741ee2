#pragma once

#include <memory>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/gif_maker_options.h"
#include "models/input_video.h"
#include "providers/tool_tasks.h"
#include "utils/option_bounds.h"

// The GIF maker: one ffmpeg run per input that writes an endlessly looping GIF at a frame rate
// of at most 50 ("copy": the source's) and a standard height ("copy": the source's size). A file's own
// GifMakerOptions win over the tool-wide `defaults`: its `framerate` and, for the size, its
// `quality` (the tool-wide size is `defaults.quality`; `resolution` is not used).
class GifMakerTasks : public OptionsToolTasks<InputVideo, GifMakerOptions> {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::gifMaker;

  explicit GifMakerTasks(TaskProviderBase& provider);

  QCoro::Task<void> gmAddToQueue(InputVideoList inputs) { return queueInputs(std::move(inputs)); }
  // Frame rates are kept as whole numbers first (12.9 becomes 12), in the files and the tool.
  QCoro::Task<void> queueInputs(InputList inputs) override;

  GifMakerOptions resolve(const InputVideo& input) const;

  static constexpr int kMaxFps = OptionBounds::kGifFps.most;

  // A frame-rate text read as a whole number of frames per second, at most kMaxFps; "copy", 0
  // and anything unreadable give 0 (keep the source's rate).
  static int wholeFps(const QString& framerate);
  // The frame-rate step: "fps=<n>"; for "copy" the source's rate, at most kMaxFps. A clip
  // shorter than one GIF frame (a single frame) still gives its frame rather than none.
  static QString fpsFilter(const QString& framerate);
  // The scale step of a size preset: nothing for "copy".
  static QString scaleFilter(const QString& preset);
  // The scale step of a size preset for `info`'s picture: a GIF has square pixels, so a picture
  // stored with other ones is scaled to its shown shape ("copy": its shown size), else as above.
  static QString scaleFilter(const QString& preset, const MediaInformation& info);
  // How the fields show a stored frame rate ("copy", which older tasks stored, reads 30) and
  // store a typed one (kept within 1 to kMaxFps, so the field shows the rate a task uses).
  static int shownFps(const QString& framerate);
  static QString storedFps(int typed);

  // The argument list of one input from the two prepared steps (either may be empty).
  static QStringList _getGifMakerCommand(const InputVideo& input, const QString& outputPath, const QString& fpsStep,
                                         const QString& scaleStep);

 protected:
  PlannedTask plan(const std::shared_ptr<InputVideo>& input) const override;
};
