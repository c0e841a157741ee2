#pragma once

#include "providers/tools/image/image_crop_flip_rotate_tasks.h"
#include "widgets/input_options_panel.h"
#include "widgets/input_tool_page.h"

// The Crop / Flip / Rotate page: only the location and delete choice; each image's edits come
// from the image editor (the tiles' "Edit" chip).
class ImageCropFlipRotate : public OptionsToolPage<InputToolPageOf<InputImage>, ImageCropFlipRotateTasks> {
  Q_OBJECT

 public:
  explicit ImageCropFlipRotate(QWidget* parent = nullptr);
  ImageCropFlipRotate(TaskProvider* provider, QWidget* parent);

  // Only the location and the delete choice count; the edits do not.
  static bool hasCropFlipRotateOptions(const InputImage& input);

 protected:
  QList<QWidget*> buildOptionRows() override { return {}; }
  QWidget* buildPanel(const std::shared_ptr<InputImage>& input) override;
  bool hasOptions(const InputImage& input) const override { return hasCropFlipRotateOptions(input); }
};

// Its per-file row: the location and the delete choice, written into the input's editor record.
class ImageCropFlipRotateInOptions : public ToolOptionsPanel<ImageCropFlipRotateTasks> {
  Q_OBJECT

 public:
  explicit ImageCropFlipRotateInOptions(std::shared_ptr<InputImage> image, std::function<void()> onChanged = {},
                                        QWidget* parent = nullptr, TaskProvider* provider = nullptr);

 protected:
  void buildFor(ImageCropFlipRotateTasks& tool) override;
};
