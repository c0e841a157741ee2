#pragma once

#include <chrono>
#include <memory>

#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/input_video.h"
#include "models/video_merger_options.h"
#include "providers/tools/merge_tool_tasks.h"

// The video merger: ONE ffmpeg run that joins every input, in list order, into one file named
// after "merged_file". Each picture is fitted into one frame over a blurred copy of itself or
// on a padding colour; each input gives its chosen audio track, or silence when it has none.
// The tool-wide options are `defaults`; the first input's record wins over them field by field
// (a merge rebuilt from the history carries its old choices there).
//
// Frame rules shared with the resizer (and the editor's export): `_getScaleFilter`,
// `outputFrame` and `checkFit`. Choices that would reach ffmpeg broken (an empty or odd frame,
// an unknown ratio, a padding text that is no colour) are refused with QueueRefused.
class VideoMergerTasks : public MergeToolTasks<InputVideo, VideoMergerOptions> {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::videoMerger;
  // The passes of the "blur" fill's blur.
  static constexpr int kBlurFillSteps = 2;

  explicit VideoMergerTasks(TaskProviderBase& provider);

  // One task for all `inputs`, in their order; nothing for an empty list.
  QCoro::Task<void> vmAddToQueue(InputVideoList inputs) { return queueInputs(std::move(inputs)); }

  // The six tool-wide values: the first input's record, else `defaults`.
  VideoMergerOptions resolve(const InputVideo& first) const;
  // The one task of a merge (throws QueueRefused for choices ffmpeg cannot take).
  PlannedTask planMerge(const InputVideoList& inputs) const override;

  // "copy": the size of the widest input (the earlier one on a tie); else the preset's size.
  static QSizeF frameSizeOf(const InputVideoList& inputs, const QString& resolution);
  // The sum of each input's trimmed (else probed) length.
  static std::chrono::microseconds expectedDuration(const InputVideoList& inputs);
  // The merge's ffmpeg arguments (without the program and the runner's own arguments).
  static QStringList _getFFmpegCommand(const InputVideoList& inputs, const QString& outputPath, QSizeF size,
                                       const QString& fit, const QString& ratio, std::chrono::microseconds duration);
  // "scale=" w ":" h: a w x h picture fitted inside W x H, both sides even.
  static QString _getScaleFilter(int targetWidth, int targetHeight, int width, int height);
  // The channel layout every part's sound is brought to, for an output of `extension`: the
  // widest clip's (silence counts as mono), down to the most the container's sound encoder
  // takes. concat would otherwise give every part the first part's, so a mono clip first made
  // the whole merge mono. Empty when every part has that count already or none is known.
  static QString outputChannelLayout(const InputVideoList& inputs, const QString& extension);
  // A preset's frame size; 1920 x 1080 for anything else.
  static QSizeF _getResolution(const QString& preset);

  // The frame a size becomes under a ratio ("Auto" keeps it): whole, even sides of at least 2.
  static QSize outputFrame(QSizeF size, const QString& ratio);
  // Lets only "blur" or "#RRGGBB" through to a filter graph.
  static void checkFit(const QString& fit);
  // The rate every chain is brought to before the concat (inputs at 25 and 30 fps otherwise
  // make the concat duplicate frames without end): the highest rate among the inputs, 30
  // when none is known.
  static QString commonFrameRate(const InputVideoList& inputs);
};
