/*
 * Builds an image entry with its own id, so the same path added twice gives two distinguishable
 * entries.
 */
#include "models/input_image.h"

#include <utility>

#include "utils/helpers.h"

InputImage::InputImage(QString path, std::int64_t size, int width, int height, QString extensionName)
    : id(createUuidV4()), path(std::move(path)), size(size), width(width), height(height),
      extensionName(std::move(extensionName)) {}
