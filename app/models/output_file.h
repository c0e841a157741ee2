#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QHashFunctions>
#include <QSizeF>
#include <QString>

#include "models/audio_converter_options.h"
#include "models/audio_extractor_options.h"
#include "models/audio_merger_options.h"
#include "models/audio_metadata_options.h"
#include "models/audio_waveform_options.h"
#include "models/change_speed_options.h"
#include "models/compressor_options.h"
#include "models/converter_options.h"
#include "models/gif_maker_options.h"
#include "models/image_compressor_options.h"
#include "models/image_converter_options.h"
#include "models/image_editor_options.h"
#include "models/image_gif_compressor_options.h"
#include "models/image_info_x.h"
#include "models/image_resizer_options.h"
#include "models/task_enums.h"
#include "models/video_editor_options.h"
#include "models/video_flip_rotate_options.h"
#include "models/video_merger_options.h"
#include "models/video_resizer_options.h"
#include "utils/json_read.h"
#include "utils/task_helper/media_information.h"
#include "utils/task_helper/statistics.h"

// The record of one task and the file it produces: origin, input, resolved options, state,
// timing and, after success, the output's facts. Its JSON is the history row; every key is
// always written. Two records are equal when their ids are.
class OutputFile {
 public:
  // Draws a new UUID version 4 as the id and sets `lastRun` to now (local time); every optional
  // field starts absent and is set by the caller as its tool needs.
  OutputFile(TaskFrom from, MediaInformation inputInfo, QString inputPath, OutputStatus status);

  // Throws json_read::JsonReadError naming the key when "id", "inputPath", "from", "status" or
  // "lastRun" is missing or not text, "lastRun" is not ISO-8601, "timeTook" is not a whole
  // number, or a nested record fails. Unknown origin and status texts read as videoConverter
  // and failed.
  static OutputFile fromJson(const Json& map);
  // 31 keys in a fixed order; "lastStats" is always null and the GIF compressor's options are
  // never written.
  Json toJson() const;

  // The five image tools.
  bool fromImage() const;
  // The origins whose output is a video (it gets a video thumbnail).
  bool outputIsVideoFile() const;

  QString id;
  QString inputPath;  // mergers: the first input; editor export: the output path
  MediaInformation inputInfo;  // empty for image tasks and editor exports
  std::optional<QString> thumbnailPath;
  std::optional<MediaInformation> outputInfo;
  std::optional<QString> outputPath;
  TaskFrom from;
  OutputStatus status;
  std::optional<ConverterOptions> converterOptions;
  std::optional<CompressorOptions> compressorOptions;
  std::optional<ChangeSpeedOptions> changeSpeedOptions;
  std::optional<AudioExtractorOptions> audioExtractorOptions;
  std::optional<GifMakerOptions> gifMakerOptions;
  std::optional<VideoReSizerOptions> videoReSizerOptions;
  std::optional<VideoFlipRotateOptions> videoFlipRotateOptions;
  std::optional<std::vector<VideoMergerOptions>> videoMergerOptions;  // merge order
  std::optional<QSizeF> videoMergerOutputSize;
  std::optional<std::vector<AudioMergerOptions>> audioMergerOptions;  // merge order
  std::optional<AudioConverterOptions> audioConverterOptions;
  std::optional<AudioWaveformOptions> audioWaveformOptions;
  std::optional<AudioMetadataOptions> audioMetadataOptions;
  std::optional<ImageResizerOptions> imageResizerOptions;
  std::optional<ImageConverterOptions> imageConverterOptions;
  std::optional<ImageCompressorOptions> imageCompressorOptions;
  std::optional<ImageEditorOptions> imageEditorOptions;
  std::optional<ImageGifCompressorOptions> imageGifCompressorOptions;  // memory only
  std::optional<VideoEditorOptions> videoEditorOptions;
  std::optional<Statistics> lastStats;  // memory only
  std::optional<ImageInfoX> inputImageInfo;
  std::optional<ImageInfoX> outputImageInfo;
  QDateTime lastRun;  // local time
  std::optional<std::chrono::microseconds> timeTook;
  // Why the task failed, in a few words or the tool's last error lines; memory only (failed
  // records are never stored).
  std::optional<QString> failReason;

  bool operator==(const OutputFile& other) const { return id == other.id; }
};

inline std::size_t qHash(const OutputFile& file, std::size_t seed = 0) { return qHash(file.id, seed); }
