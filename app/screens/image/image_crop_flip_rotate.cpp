/*
 * Builds the page and the per-image panel on which just the folder and the delete choice are
 * edited. Both work on the input's `editorOptions`, the same record that ImageEditorScreen writes
 * its crop, mirrors and angle into. The page passes its provider on to the panel it makes for an
 * input, and the panel's controls read and write their options through `valueOf` and `setter`.
 */
#include "screens/image/image_crop_flip_rotate.h"

#include <QHBoxLayout>

#include "widgets/delete_original_file_switch.h"
#include "widgets/pick_directory.h"

ImageCropFlipRotate::ImageCropFlipRotate(QWidget* parent) : ImageCropFlipRotate(TaskProvider::of(parent), parent) {}

ImageCropFlipRotate::ImageCropFlipRotate(TaskProvider* provider, QWidget* parent)
    : OptionsToolPage(provider, parent, &InputImage::editorOptions) {
  setObjectName(QStringLiteral("imageCropFlipRotatePage"));
  // Virtual calls reach this class's overrides only after the base constructor has finished, so
  // the build starts here.
  rebuild();
}

bool ImageCropFlipRotate::hasCropFlipRotateOptions(const InputImage& input) {
  return input.editorOptions.outputPath || input.editorOptions.deleteOriginalFile;
}

QWidget* ImageCropFlipRotate::buildPanel(const std::shared_ptr<InputImage>& input) {
  return new ImageCropFlipRotateInOptions(input, {}, nullptr, provider());
}

ImageCropFlipRotateInOptions::ImageCropFlipRotateInOptions(std::shared_ptr<InputImage> image,
                                                           std::function<void()> onChanged, QWidget* parent,
                                                           TaskProvider* provider)
    : ToolOptionsPanel(std::move(image), &InputImage::editorOptions, std::move(onChanged), parent, provider) {
  setObjectName(QStringLiteral("imageCropFlipRotateInOptions"));
  buildOnce();
}

void ImageCropFlipRotateInOptions::buildFor(ImageCropFlipRotateTasks&) {
  using O = ImageEditorOptions;
  QHBoxLayout* row = panelRow(20);
  setLayout(row);
  auto* folder = new PickDirectory(valueOf(&O::outputPath), setter(&O::outputPath), true, 120, false);
  bind(folder, &O::outputPath);
  folder->setObjectName(QStringLiteral("folderMenu"));
  row->addWidget(labelledColumn(QStringLiteral("Location:"), folder), 0, Qt::AlignBottom);
  auto* remove = new DeleteOriginalFileSwitch(valueOf(&O::deleteOriginalFile), setter(&O::deleteOriginalFile), 20, true);
  bind(remove, &O::deleteOriginalFile);
  remove->setObjectName(QStringLiteral("deleteOriginal"));
  // Keeps the layout from squeezing the switch below its preferred width.
  remove->setMinimumWidth(remove->sizeHint().width());
  row->addWidget(remove, 0, Qt::AlignBottom);
  row->addStretch(1);
}
