#pragma once

#include "providers/tools/image/image_resizer_tasks.h"
#include "widgets/input_options_panel.h"
#include "widgets/input_tool_page.h"

// The Image Resizer page: width and height (each given or "Auto"), and, with both given, the
// choice between stretching and fitting on a filled canvas.
class ImageResizer : public OptionsToolPage<InputToolPageOf<InputImage>, ImageResizerTasks> {
  Q_OBJECT

 public:
  explicit ImageResizer(QWidget* parent = nullptr);
  ImageResizer(TaskProvider* provider, QWidget* parent);

  static bool hasResizerOptions(const InputImage& input);
  // The tool-wide toggles: flip one flag; when both would be off, the other turns on.
  void toggleWidth();
  void toggleHeight();

 protected:
  QList<QWidget*> buildOptionRows() override;
  QWidget* buildPanel(const std::shared_ptr<InputImage>& input) override;
  bool hasOptions(const InputImage& input) const override { return hasResizerOptions(input); }
};

// The resizer's panel for one input.
class ImageResizerInOptions : public ToolOptionsPanel<ImageResizerTasks> {
  Q_OBJECT

 public:
  explicit ImageResizerInOptions(std::shared_ptr<InputImage> image, std::function<void()> onChanged = {},
                                 QWidget* parent = nullptr, TaskProvider* provider = nullptr);

  // A toggle of the file's own flags: copies the unset ones from the tool first.
  void toggle(bool width);

 protected:
  void buildFor(ImageResizerTasks& tool) override;
};

// One side of the size row: "Width:" / "Height:", the number field or "Auto", "px" and the
// toggle; dimmed while that side is not given.
namespace ImageResizerParts {
QWidget* sizeGroup(const QString& label, int value, bool given, const QString& hint, std::function<void(int)> onValue,
                   std::function<void()> onToggle, bool compact);
QWidget* dimmed(QWidget* widget, double opacity);
}  // namespace ImageResizerParts
