/*
 * Builds a video entry with its own id, even for a repeated path.
 */
#include "models/input_video.h"

#include <utility>

#include "utils/helpers.h"

InputVideo::InputVideo(MediaInformation mediaInformation, QString path)
    : id(createUuidV4()), path(std::move(path)), mediaInformation(std::move(mediaInformation)) {}
