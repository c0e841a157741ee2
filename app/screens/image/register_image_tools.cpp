#include "screens/image/register_image_tools.h"

#include "models/input_image.h"
#include "providers/screen_registry.h"
#include "screens/image/gif_image_compressor.h"
#include "screens/image/image_compressor.h"
#include "screens/image/image_converter.h"
#include "screens/image/image_crop_flip_rotate.h"
#include "screens/image/image_editor_screen.h"
#include "screens/image/image_resizer.h"
#include "widgets/editor_registry.h"
#include "widgets/output_widgets/gif_image_compressor_subtitle.h"
#include "widgets/output_widgets/image_compressor_subtitle.h"
#include "widgets/output_widgets/image_converter_subtitle.h"
#include "widgets/output_widgets/image_crop_flip_rotate_subtitle.h"
#include "widgets/output_widgets/image_resizer_subtitle.h"
#include "widgets/output_widgets/output_summary_registry.h"

namespace {

template <typename Page>
void registerPage(const char* screenId) {
  ScreenRegistry::instance().registerPage(QString::fromLatin1(screenId),
                                          [](QWidget* parent) { return new Page(parent); });
}

template <typename Summary>
void registerSummary(TaskFrom from) {
  OutputSummaryRegistry::instance().registerSummary(
      from, [](const OutputFile& file, bool pending, QWidget* parent) -> QWidget* {
        return new Summary(file, pending, parent);
      });
}

}  // namespace

void registerImageTools() {
  registerPage<ImageConverter>("imageConverter");
  registerSummary<ImageConverterSubtitle>(TaskFrom::imageConverter);
  registerPage<ImageResizer>("imageResizer");
  registerSummary<ImageResizerSubtitle>(TaskFrom::imageResizer);
  registerPage<ImageCropFlipRotate>("imageCropFlipRotate");
  registerSummary<ImageCropFlipRotateSubtitle>(TaskFrom::imageCropFlipRotate);
  registerPage<ImageCompressor>("imageCompressor");
  registerSummary<ImageCompressorSubtitle>(TaskFrom::imageCompressor);
  registerPage<GifImageCompressor>("gifimageCompressor");
  registerSummary<GifImageCompressorSubtitle>(TaskFrom::gifCompressor);
}

void registerImageEditor() {
  EditorRegistry::instance().setImageEditor([](std::shared_ptr<InputImage> image, std::function<void()> onEdited) {
    return static_cast<QWidget*>(new ImageEditorScreen(std::move(image), std::move(onEdited)));
  });
}
