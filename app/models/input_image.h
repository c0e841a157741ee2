#pragma once

#include <cstdint>

#include <QString>

#include "models/image_compressor_options.h"
#include "models/image_converter_options.h"
#include "models/image_editor_options.h"
#include "models/image_gif_compressor_options.h"
#include "models/image_resizer_options.h"

// One image added to an image tool, with this image's own options in every image tool (all
// empty at first) and its crop, flip and rotation from the image editor. Lives in memory only.
class InputImage {
 public:
  // Draws a new UUID version 4 as the id.
  InputImage(QString path, std::int64_t size, int width, int height, QString extensionName);

  QString id;
  QString path;
  std::int64_t size = 0;  // bytes
  int width = 0;
  int height = 0;
  QString extensionName;  // without the dot, as written
  ImageCompressorOptions compressorOptions;
  ImageConverterOptions converterOptions;
  ImageResizerOptions resizerOptions;
  ImageEditorOptions editorOptions;
  ImageGifCompressorOptions gifCompressorOptions;
};
