#pragma once

#include <memory>

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/input_video.h"
#include "models/video_resizer_options.h"
#include "providers/tool_tasks.h"

// The video resizer: one ffmpeg run per input that fits the picture into a frame of the chosen
// width and height (brought to a ratio unless "Auto") over a blurred copy of itself or on a
// padding colour, keeping the input's container. A file's own VideoReSizerOptions win over
// the tool-wide `defaults` field by field. Refuses (QueueRefused) an emptied width or height,
// an unknown ratio, a padding text that is no colour and a frame the container's encoder
// cannot make (VideoFrameLimits).
class VideoResizerTasks : public OptionsToolTasks<InputVideo, VideoReSizerOptions> {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::videoResizer;

  explicit VideoResizerTasks(TaskProviderBase& provider);

  QCoro::Task<void> rzAddToQueue(InputVideoList inputs) { return queueInputs(std::move(inputs)); }

  VideoReSizerOptions resolve(const InputVideo& input) const;

  // The argument list of one input; `size` is the frame before the ratio.
  static QStringList _getFFmpegCommand(const InputVideo& input, const QString& outputPath, QSizeF size,
                                       const QString& fit, const QString& ratio);

  // The coupled width, height and ratio fields. `own` is the record edited (a file's, or the
  // tool-wide one itself); its ratio, else the tool-wide one, decides the coupling.
  // Every side stored lies within OptionBounds::kVideoSide.
  // A width: with a ratio, the height follows (trunc(width / ratio)).
  static void enterWidth(VideoReSizerOptions& own, const VideoReSizerOptions& tool, int width);
  // A height: with a ratio, the width follows (trunc(height x ratio)).
  static void enterHeight(VideoReSizerOptions& own, const VideoReSizerOptions& tool, int height);
  // A ratio: the empty sides are taken from the tool, then, unless "Auto", the pair becomes the
  // largest of that ratio inside itself, sides truncated. "Auto" leaves the pair as it is.
  static void chooseRatio(VideoReSizerOptions& own, const VideoReSizerOptions& tool, const QString& ratio);

 protected:
  PlannedTask plan(const std::shared_ptr<InputVideo>& input) const override;
};
