#pragma once

#include <optional>

#include <QString>

#include "models/audio_converter_options.h"
#include "models/audio_merger_options.h"
#include "models/audio_metadata_options.h"
#include "models/audio_waveform_options.h"
#include "utils/task_helper/media_information.h"

// One audio file added to an audio tool, with this file's own options in every audio tool
// (all empty at first). Lives in memory only.
class InputAudio {
 public:
  // Draws a new UUID version 4 as the id.
  InputAudio(MediaInformation mediaInformation, QString path);

  QString path;
  std::optional<QString> coverPath;  // the cover taken from the file, once extracted
  MediaInformation mediaInformation;
  QString id;
  AudioConverterOptions converterOptions;
  AudioMergerOptions audioMergerOptions;
  AudioWaveformOptions audioWaveformOptions;
  AudioMetadataOptions audioMetadataOptions;
};
