#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "models/image_editor_options.h"
#include "models/input_image.h"
#include "providers/tool_tasks.h"

// The crop / flip / rotate tool: each input written anew in its own format with only the
// image editor's edits applied. Its per-file location and delete choice live in the input's
// editor record; the queued record carries that record and no options of its own.
class ImageCropFlipRotateTasks : public OptionsToolTasks<InputImage, ImageEditorOptions> {
 public:
  static constexpr TaskFrom kFrom = TaskFrom::imageCropFlipRotate;

  explicit ImageCropFlipRotateTasks(TaskProviderBase& provider);

  QCoro::Task<void> cfrAddToQueue(InputImageList inputs) { return queueInputs(std::move(inputs)); }

  // The file's own location and delete choice, else the tool-wide ones (edits not included).
  ImageEditorOptions resolve(const InputImage& input) const;

 protected:
  PlannedTask plan(const std::shared_ptr<InputImage>& input) const override;
};
