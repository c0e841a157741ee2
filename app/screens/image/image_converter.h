#pragma once

#include "providers/tools/image/image_converter_tasks.h"
#include "widgets/input_tool_page.h"

// The image Converter page: one chip per image format over the converter's inputs.
class ImageConverter : public OptionsToolPage<InputToolPageOf<InputImage>, ImageConverterTasks> {
  Q_OBJECT

 public:
  explicit ImageConverter(QWidget* parent = nullptr);
  ImageConverter(TaskProvider* provider, QWidget* parent);

  static bool hasConverterOptions(const InputImage& input);

 protected:
  QList<QWidget*> buildOptionRows() override;
  QWidget* buildPanel(const std::shared_ptr<InputImage>& input) override;
  bool hasOptions(const InputImage& input) const override { return hasConverterOptions(input); }
};
