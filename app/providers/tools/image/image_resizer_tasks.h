#pragma once

#include <memory>

#include <QSize>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/image_resizer_options.h"
#include "models/input_image.h"
#include "providers/tool_tasks.h"
#include "utils/task_helper/magick_limits.h"

// The image resizer: each input scaled to a width, a height, or both (stretched, or fitted and
// centred on a filled canvas); the output keeps the input's format.
class ImageResizerTasks : public OptionsToolTasks<InputImage, ImageResizerOptions> {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::imageResizer;

  explicit ImageResizerTasks(TaskProviderBase& provider);

  QCoro::Task<void> irAddToQueue(InputImageList inputs) { return queueInputs(std::move(inputs)); }
  // Reads the limits of this thread's ImageMagick first (once per program), then queues.
  QCoro::Task<void> queueInputs(InputImageList inputs) override;

  // Each field the file's own, else the tool-wide one.
  ImageResizerOptions resolve(const InputImage& input) const;

  // Why `resolved` cannot be queued ("" when it can; queueing refuses with it, whoever asks): a given side of 0 or less
  // would make magick write a 1x1 picture and report success; a fill that is not "#RRGGBB".
  static QString refusal(const ImageResizerOptions& resolved);

  // The resize arguments: "-resize" W"x" / "x"H / W"x"H"!", or W"x"H with the fill and extent.
  static QStringList resizeArguments(int width, int height, bool useWidth, bool useHeight,
                                     const QString& backgroundColor);
  // The size the resize arguments make of a picture of `picture` (after its edits): each given
  // side as it is, a side that follows the ratio rounded as ImageMagick rounds it (the stored
  // width and height when the picture's size is not known).
  static QSize expectedSize(QSize picture, const ImageResizerOptions& resolved);
  // Why ImageMagick under `limits` cannot make the resize of `input` ("" when it can): the size
  // it would make, after the input's edits; a side that follows the ratio of a picture whose
  // size is not known is left to the run.
  static QString sizeRefusal(const InputImage& input, const ImageResizerOptions& resolved, const MagickLimits& limits);
  static QStringList _getImageResizeArgs(const InputImage& input, const ImageResizerOptions& resolved,
                                         const QString& outputPath);

 protected:
  PlannedTask plan(const std::shared_ptr<InputImage>& input) const override;

 private:
  // The limits read for the queueing under way.
  MagickLimits _limits;
};
