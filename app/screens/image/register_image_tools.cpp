/*
 * Connects the five image tools and the image editor to the registries that the rest of the
 * program uses. A tool takes two calls: its page goes under a string id, its output summary under
 * a TaskFrom value, so a new tool needs a pair here.
 */
#include "screens/image/register_image_tools.h"

#include "models/input_image.h"
#include "screens/image/gif_image_compressor.h"
#include "screens/image/image_compressor.h"
#include "screens/image/image_converter.h"
#include "screens/image/image_crop_flip_rotate.h"
#include "screens/image/image_editor_screen.h"
#include "screens/image/image_resizer.h"
#include "screens/tool_registration.h"
#include "widgets/editor_registry.h"
#include "widgets/output_widgets/gif_image_compressor_subtitle.h"
#include "widgets/output_widgets/image_compressor_subtitle.h"
#include "widgets/output_widgets/image_converter_subtitle.h"
#include "widgets/output_widgets/image_crop_flip_rotate_subtitle.h"
#include "widgets/output_widgets/image_resizer_subtitle.h"

void registerImageTools() {
  registerToolPage<ImageConverter>("imageConverter");
  registerToolSummary<ImageConverterSubtitle>(TaskFrom::imageConverter);
  registerToolPage<ImageResizer>("imageResizer");
  registerToolSummary<ImageResizerSubtitle>(TaskFrom::imageResizer);
  registerToolPage<ImageCropFlipRotate>("imageCropFlipRotate");
  registerToolSummary<ImageCropFlipRotateSubtitle>(TaskFrom::imageCropFlipRotate);
  registerToolPage<ImageCompressor>("imageCompressor");
  registerToolSummary<ImageCompressorSubtitle>(TaskFrom::imageCompressor);
  registerToolPage<GifImageCompressor>("gifimageCompressor");
  registerToolSummary<GifImageCompressorSubtitle>(TaskFrom::gifCompressor);
}

void registerImageEditor() {
  // The registry holds a factory, so no editor exists until one is asked for. The image is passed
  // on as a shared pointer, so the screen works on the caller's own record.
  EditorRegistry::instance().setImageEditor([](std::shared_ptr<InputImage> image, std::function<void()> onEdited) {
    return static_cast<QWidget*>(new ImageEditorScreen(std::move(image), std::move(onEdited)));
  });
}
