#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/image_compressor_options.h"
#include "models/input_image.h"
#include "providers/tool_tasks.h"

// The image compressor: each input written again at a chosen quality, in its own format or a
// chosen one, with a fixed recipe for JPEG, PNG and GIF output.
class ImageCompressorTasks : public OptionsToolTasks<InputImage, ImageCompressorOptions> {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::imageCompressor;

  explicit ImageCompressorTasks(TaskProviderBase& provider);

  QCoro::Task<void> icoAddToQueue(InputImageList inputs) { return queueInputs(std::move(inputs)); }

  ImageCompressorOptions resolve(const InputImage& input) const;

  // The extension of the output: "gif" for a GIF whatever is chosen, none (the input's own) for
  // "copy", else the chosen format.
  static std::optional<QString> outputFormat(const InputImage& input, const QString& format);
  // The recipe of `format` for an input with `extension`, then "-strip" (colour profile kept) unless preserved, then
  // "-quality" q"%".
  static QStringList compressArguments(const QString& extension, int quality, bool preserveMetadata,
                                       const QString& format);
  static QStringList _getCompressArgs(const InputImage& input, int quality, const QString& outputPath,
                                      bool preserveMetadata, const QString& format);

 protected:
  PlannedTask plan(const std::shared_ptr<InputImage>& input) const override;
};
