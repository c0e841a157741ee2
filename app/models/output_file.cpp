/*
 * Saves a task record as one JSON object and rebuilds it from there. Small templates do the
 * repeated work of writing and reading optional records and lists. fromJson first gathers what the
 * constructor needs, constructs the file, fills the remaining fields and last replaces the id and
 * time that the constructor drew. Whether a task takes an image or makes a video is answered from
 * the tool catalogue, not from the stored media facts.
 */
#include "models/output_file.h"

#include <string>
#include <utility>

#include "models/tool_catalogue.h"
#include "utils/helpers.h"

using namespace json_read;

namespace {

// Record needs a const toJson(). An absent record keeps its key, with null as the value.
template <class Record>
Json recordOrNull(const std::optional<Record>& record) {
  return record ? record->toJson() : Json(nullptr);
}

// Absent and empty stay apart: no list becomes null, while an empty one becomes [], which readList
// turns back into an empty vector.
template <class Record>
Json listOrNull(const std::optional<std::vector<Record>>& records) {
  if (!records) return nullptr;
  Json list = Json::array();
  for (const Record& r : *records) list.push_back(r.toJson());
  return list;
}

// The read runs inside nested with this key, so that an error can tell which record it lies in;
// inner keys such as "outputPath" occur in several records.
template <class Record>
std::optional<Record> readRecord(const Json& map, const char* key) {
  const Json* value = optionalValue(map, key);
  if (!value) return std::nullopt;
  return nested(key, [&] { return Record::fromJson(*value); });
}

template <class Record>
std::optional<std::vector<Record>> readList(const Json& map, const char* key) {
  // This test lets the list be absent, where requireArray by itself would demand it. A present
  // value must be an array.
  if (!optionalValue(map, key)) return std::nullopt;
  const Json& list = requireArray(map, key);
  std::vector<Record> records;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Appended piece by piece: GCC 12 warns falsely (-Warray-bounds) about a chain of + on
    // temporary strings once the standard headers come precompiled.
    std::string path(key);
    // For the third entry of videoMergerOptions the path is "videoMergerOptions[2]", counted from
    // 0.
    path.append(1, '[').append(std::to_string(i)).append(1, ']');
    records.push_back(nested(path, [&] { return Record::fromJson(list[i]); }));
  }
  return records;
}

}  // namespace

OutputFile::OutputFile(TaskFrom from, MediaInformation inputInfo, QString inputPath, OutputStatus status)
    : id(createUuidV4()), inputPath(std::move(inputPath)), inputInfo(std::move(inputInfo)), from(from),
      status(status), lastRun(QDateTime::currentDateTime()) {}

// A tool without a catalogue row gives false, so false alone does not prove another kind of input.
bool OutputFile::fromImage() const {
  const ToolInfo* row = ToolCatalogue::find(from);
  return row && row->inputKind == InputKind::image;
}

// False also when the catalogue has no row for the tool.
bool OutputFile::outputIsVideoFile() const {
  const ToolInfo* row = ToolCatalogue::find(from);
  return row && row->outputKind == OutputKind::video;
}

Json OutputFile::toJson() const {
  Json j = Json::object();
  j["id"] = text(id);
  j["inputPath"] = text(inputPath);
  j["outputPath"] = orNull(outputPath);
  j["inputInfo"] = inputInfo.toJson();
  j["outputInfo"] = recordOrNull(outputInfo);
  j["from"] = text(taskFromText(from));
  j["status"] = text(outputStatusText(status));
  j["thumbnailPath"] = orNull(thumbnailPath);
  j["converterOptions"] = recordOrNull(converterOptions);
  j["compressorOptions"] = recordOrNull(compressorOptions);
  j["changeSpeedOptions"] = recordOrNull(changeSpeedOptions);
  j["audioExtractorOptions"] = recordOrNull(audioExtractorOptions);
  j["gifMakerOptions"] = recordOrNull(gifMakerOptions);
  j["videoReSizerOptions"] = recordOrNull(videoReSizerOptions);
  j["videoFlipRotateOptions"] = recordOrNull(videoFlipRotateOptions);
  j["videoMergerOptions"] = listOrNull(videoMergerOptions);
  j["audioMergerOptions"] = listOrNull(audioMergerOptions);
  j["audioConverterOptions"] = recordOrNull(audioConverterOptions);
  j["audioWaveformOptions"] = recordOrNull(audioWaveformOptions);
  j["audioMetadataOptions"] = recordOrNull(audioMetadataOptions);
  j["imageResizerOptions"] = recordOrNull(imageResizerOptions);
  j["imageConverterOptions"] = recordOrNull(imageConverterOptions);
  j["imageCompressorOptions"] = recordOrNull(imageCompressorOptions);
  j["imageEditorOptions"] = recordOrNull(imageEditorOptions);
  // The key is written with a constant null, and fromJson does not read it.
  j["lastStats"] = nullptr;
  j["inputImageInfo"] = recordOrNull(inputImageInfo);
  j["outputImageInfo"] = recordOrNull(outputImageInfo);
  j["lastRun"] = text(isoUtc(lastRun));
  j["timeTook"] = millisOrNull(timeTook);
  j["videoEditorOptions"] = recordOrNull(videoEditorOptions);
  // QSizeF has no toJson, so recordOrNull cannot serve here and the object is built by hand.
  if (videoMergerOutputSize) {
    Json size = Json::object();
    size["width"] = videoMergerOutputSize->width();
    size["height"] = videoMergerOutputSize->height();
    j["videoMergerOutputSize"] = std::move(size);
  } else {
    j["videoMergerOutputSize"] = nullptr;
  }
  return j;
}

OutputFile OutputFile::fromJson(const Json& map) {
  requireObjectValue(map, "OutputFile");
  QString inputPath = requireString(map, "inputPath");
  const auto outputPath = optionalString(map, "outputPath");
  // A record without inputInfo gets a default-constructed MediaInformation, because the
  // constructor needs a value.
  MediaInformation inputInfo = readRecord<MediaInformation>(map, "inputInfo").value_or(MediaInformation());
  auto outputInfo = readRecord<MediaInformation>(map, "outputInfo");
  // A missing key throws, but an unknown text is tolerated: the tool falls back to videoConverter,
  // and the status below to failed. One unfamiliar word therefore does not make the whole record
  // unreadable.
  const TaskFrom from = taskFromString(requireString(map, "from")).value_or(TaskFrom::videoConverter);
  const OutputStatus status = outputStatusFromString(requireString(map, "status")).value_or(OutputStatus::failed);

  OutputFile file(from, std::move(inputInfo), std::move(inputPath), status);
  file.outputPath = outputPath;
  file.outputInfo = std::move(outputInfo);
  file.thumbnailPath = optionalString(map, "thumbnailPath");
  file.converterOptions = readRecord<ConverterOptions>(map, "converterOptions");
  file.compressorOptions = readRecord<CompressorOptions>(map, "compressorOptions");
  file.changeSpeedOptions = readRecord<ChangeSpeedOptions>(map, "changeSpeedOptions");
  file.audioExtractorOptions = readRecord<AudioExtractorOptions>(map, "audioExtractorOptions");
  file.gifMakerOptions = readRecord<GifMakerOptions>(map, "gifMakerOptions");
  file.videoReSizerOptions = readRecord<VideoReSizerOptions>(map, "videoReSizerOptions");
  file.videoFlipRotateOptions = readRecord<VideoFlipRotateOptions>(map, "videoFlipRotateOptions");
  file.videoMergerOptions = readList<VideoMergerOptions>(map, "videoMergerOptions");
  file.audioMergerOptions = readList<AudioMergerOptions>(map, "audioMergerOptions");
  file.audioConverterOptions = readRecord<AudioConverterOptions>(map, "audioConverterOptions");
  file.audioWaveformOptions = readRecord<AudioWaveformOptions>(map, "audioWaveformOptions");
  file.audioMetadataOptions = readRecord<AudioMetadataOptions>(map, "audioMetadataOptions");
  file.imageResizerOptions = readRecord<ImageResizerOptions>(map, "imageResizerOptions");
  file.imageConverterOptions = readRecord<ImageConverterOptions>(map, "imageConverterOptions");
  file.imageCompressorOptions = readRecord<ImageCompressorOptions>(map, "imageCompressorOptions");
  file.imageEditorOptions = readRecord<ImageEditorOptions>(map, "imageEditorOptions");
  file.inputImageInfo = readRecord<ImageInfoX>(map, "inputImageInfo");
  file.outputImageInfo = readRecord<ImageInfoX>(map, "outputImageInfo");
  // Either side may be missing on its own: {"width": 1280} gives 1280 by 0.
  if (const Json* size = optionalValue(map, "videoMergerOutputSize")) {
    file.videoMergerOutputSize = nested("videoMergerOutputSize", [&] {
      requireObjectValue(*size, "videoMergerOutputSize");
      return QSizeF(optionalReal(*size, "width", WholeNumbers::accepted).value_or(0.0),
                    optionalReal(*size, "height", WholeNumbers::accepted).value_or(0.0));
    });
  }
  file.timeTook = optionalMillis(map, "timeTook");
  file.videoEditorOptions = readRecord<VideoEditorOptions>(map, "videoEditorOptions");

  // These two must come after construction, which drew a new id and the current time; without them
  // a loaded task would change its identity and seem to have just run. Both keys are required, so
  // a record lacking either throws and no file is returned.
  file.id = requireString(map, "id");
  file.lastRun = requireDateTime(map, "lastRun");
  return file;
}
