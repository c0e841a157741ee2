#pragma once

#include <optional>

#include <QString>

#include "models/audio_extractor_options.h"
#include "models/change_speed_options.h"
#include "models/compressor_options.h"
#include "models/converter_options.h"
#include "models/gif_maker_options.h"
#include "models/video_flip_rotate_options.h"
#include "models/video_merger_options.h"
#include "models/video_resizer_options.h"
#include "utils/task_helper/media_information.h"

// One video file added to a video tool, with this file's own options in every video tool
// (all empty at first: use the tool-wide values). Lives in memory only.
class InputVideo {
 public:
  // Draws a new UUID version 4 as the id (the rebuild key of the file's tile).
  InputVideo(MediaInformation mediaInformation, QString path);

  QString id;
  QString path;
  MediaInformation mediaInformation;
  std::optional<QString> thumbnailPath;
  ConverterOptions converterOptions;
  CompressorOptions compressorOptions;
  ChangeSpeedOptions changeSpeedOptions;
  AudioExtractorOptions audioExtractorOptions;
  GifMakerOptions gifMakerOptions;
  VideoReSizerOptions videoReSizerOptions;
  VideoFlipRotateOptions videoFlipRotateOptions;
  VideoMergerOptions videoMergerOptions;
};
