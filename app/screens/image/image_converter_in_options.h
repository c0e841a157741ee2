#pragma once

#include <functional>
#include <memory>

#include "models/input_image.h"
#include "providers/tools/image/image_converter_tasks.h"
#include "widgets/input_options_panel.h"

// The image converter's panel for one input: its folder, format and "delete original".
class ImageConverterInOptions : public ToolOptionsPanel<ImageConverterTasks> {
  Q_OBJECT

 public:
  explicit ImageConverterInOptions(std::shared_ptr<InputImage> image, std::function<void()> onChanged = {},
                                   QWidget* parent = nullptr, TaskProvider* provider = nullptr);

 protected:
  void buildFor(ImageConverterTasks& tool) override;
};
