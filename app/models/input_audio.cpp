/*
 * Builds an audio entry with its own id, even for a repeated path.
 */
#include "models/input_audio.h"

#include <utility>

#include "utils/helpers.h"

InputAudio::InputAudio(MediaInformation mediaInformation, QString path)
    : path(std::move(path)), mediaInformation(std::move(mediaInformation)), id(createUuidV4()) {}
