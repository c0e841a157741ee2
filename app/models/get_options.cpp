#include "models/get_options.h"

#include <initializer_list>

namespace {

template <class Record>
Json jsonOf(const std::optional<Record>& record) {
  return record ? record->toJson() : Json(nullptr);
}

Json without(Json map, std::initializer_list<const char*> keys) {
  if (map.is_object()) {
    for (const char* key : keys) map.erase(key);
  }
  return map;
}

template <class Record>
Json firstEntryWithoutInputs(const std::optional<std::vector<Record>>& entries) {
  if (!entries || entries->empty()) return nullptr;
  return without(entries->front().toJson(), {"inputPath", "inputInfo", "end", "start"});
}

}  // namespace

Json getOptions(const OutputFile& file) {
  switch (file.from) {
    case TaskFrom::all:
    case TaskFrom::audioMetadata:
      return nullptr;
    case TaskFrom::videoConverter:
      return jsonOf(file.converterOptions);
    case TaskFrom::videoCompressor:
      return jsonOf(file.compressorOptions);
    case TaskFrom::videoChangeSpeed:
      return jsonOf(file.changeSpeedOptions);
    case TaskFrom::audioExtractor:
      return jsonOf(file.audioExtractorOptions);
    case TaskFrom::gifMaker:
      return jsonOf(file.gifMakerOptions);
    case TaskFrom::videoMerger:
      return firstEntryWithoutInputs(file.videoMergerOptions);
    case TaskFrom::videoResizer:
      return jsonOf(file.videoReSizerOptions);
    case TaskFrom::videoFlipRotate:
      return jsonOf(file.videoFlipRotateOptions);
    case TaskFrom::videosPlayground:
      return without(jsonOf(file.videoEditorOptions), {"clips", "infos"});
    case TaskFrom::audioConverter:
      return jsonOf(file.audioConverterOptions);
    case TaskFrom::audioMerger:
      return firstEntryWithoutInputs(file.audioMergerOptions);
    case TaskFrom::audioWaveformVideo:
      return jsonOf(file.audioWaveformOptions);
    case TaskFrom::imageResizer:
      return jsonOf(file.imageResizerOptions);
    case TaskFrom::imageCompressor:
      return jsonOf(file.imageCompressorOptions);
    case TaskFrom::imageConverter:
      return jsonOf(file.imageConverterOptions);
    case TaskFrom::imageCropFlipRotate:
      return jsonOf(file.imageEditorOptions);
    case TaskFrom::gifCompressor:
      return jsonOf(file.imageGifCompressorOptions);
  }
  return nullptr;
}
