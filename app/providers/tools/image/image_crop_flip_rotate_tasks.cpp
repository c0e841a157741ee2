/*
 * Plans a task whose only work is the image editor's edits. The command is the converter's, since
 * that one adds nothing of its own beyond the edits, and here the output path keeps the input's
 * format.
 */
#include "providers/tools/image/image_crop_flip_rotate_tasks.h"

#include "providers/tools/image/image_converter_tasks.h"
#include "providers/tools/image/image_tool_frame.h"

namespace {

ImageEditorOptions cropFlipRotateDefaults() {
  ImageEditorOptions options;
  options.outputPath = QStringLiteral("Same as input");
  options.deleteOriginalFile = false;
  return options;
}

}  // namespace

ImageCropFlipRotateTasks::ImageCropFlipRotateTasks(TaskProviderBase& provider)
    : OptionsToolTasks(provider, kFrom, cropFlipRotateDefaults()) {}

ImageEditorOptions ImageCropFlipRotateTasks::resolve(const InputImage& input) const {
  ImageEditorOptions resolved;
  resolved.outputPath = input.editorOptions.outputPath.value_or(*defaults.outputPath);
  resolved.deleteOriginalFile = input.editorOptions.deleteOriginalFile.value_or(*defaults.deleteOriginalFile);
  return resolved;
}

PlannedTask ImageCropFlipRotateTasks::plan(const std::shared_ptr<InputImage>& input) const {
  const ImageEditorOptions resolved = resolve(*input);
  // No format is passed, so the naming options keep theirs unset. The last argument is an empty
  // callback, which ImageToolFrame::plan tests before calling; it copies the editor options into
  // the record itself.
  return ImageToolFrame::plan(kFrom, input, *resolved.outputPath, std::nullopt, *resolved.deleteOriginalFile,
                              [input](const QString& out) { return ImageConverterTasks::_getConvertArgs(*input, out); },
                              {});
}
