#pragma once

#include <memory>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/image_gif_compressor_options.h"
#include "models/input_image.h"
#include "providers/tool_tasks.h"

// The GIF compressor: each GIF written again with one palette for all its frames, whose size
// follows the quality, and with frames that store only what changed; always a GIF.
class GifCompressorTasks : public OptionsToolTasks<InputImage, ImageGifCompressorOptions> {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::gifCompressor;

  explicit GifCompressorTasks(TaskProviderBase& provider);

  QCoro::Task<void> gicoAddToQueue(InputImageList inputs) { return queueInputs(std::move(inputs)); }

  ImageGifCompressorOptions resolve(const InputImage& input) const;

  static constexpr int kFewestColors = 16;
  static constexpr int kMostColors = 256;
  // The palette size of a quality percentage: from 16 colours at 0 % to 256 at 100 % and above.
  static int colorsFor(int quality);

  static QStringList _getGifCompressArgs(const InputImage& input, int quality, const QString& outputPath,
                                         bool preserveMetadata);
  // The command that writes the animation ffmpeg wrote at `outputPath` again, without loss and
  // smaller, to `candidatePath` (kept when it comes out smaller); none where ImageMagick writes
  // the output.
  static QStringList _getGifCandidateArgs(const InputImage& input, const QString& outputPath,
                                          const QString& candidatePath);

 protected:
  PlannedTask plan(const std::shared_ptr<InputImage>& input) const override;
};
