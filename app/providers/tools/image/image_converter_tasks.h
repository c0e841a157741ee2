#pragma once

#include <memory>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/image_converter_options.h"
#include "models/input_image.h"
#include "providers/tool_tasks.h"

// The image converter: each input written anew in the chosen format (the output's extension
// tells magick which), after the image's own edits.
class ImageConverterTasks : public OptionsToolTasks<InputImage, ImageConverterOptions> {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::imageConverter;

  explicit ImageConverterTasks(TaskProviderBase& provider);

  QCoro::Task<void> icAddToQueue(InputImageList inputs) { return queueInputs(std::move(inputs)); }

  // The file's own options, else the tool-wide ones.
  ImageConverterOptions resolve(const InputImage& input) const;

  // "convert", "-monitor", input, edits, output: no option of its own.
  static QStringList _getConvertArgs(const InputImage& input, const QString& outputPath);

 protected:
  PlannedTask plan(const std::shared_ptr<InputImage>& input) const override;
};
