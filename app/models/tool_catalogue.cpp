#include "models/tool_catalogue.h"

#include <initializer_list>

#include <QFileInfo>

#include "models/output_file.h"
#include "utils/task_helper/media_information.h"
#include "utils/json_read.h"

namespace {

const QString kVideoSection = QStringLiteral("videoToolsScreen");
const QString kAudioSection = QStringLiteral("audioToolsScreen");
const QString kImageSection = QStringLiteral("imageToolsScreen");
const QString kVideoTools = QStringLiteral("Video Tools");
const QString kAudioTools = QStringLiteral("Audio Tools");
const QString kImageTools = QStringLiteral("Image Tools");

constexpr ToolIcon material(char32_t glyph, double size = 20) { return ToolIcon{glyph, true, size}; }
constexpr ToolIcon code(char32_t point) { return ToolIcon{point, false, 20}; }

// Shared by every entry of the same label across the sections.
constexpr ToolIcon kCompressorIcon = material(0xE94D);
constexpr ToolIcon kConverterIcon = material(0xE028);
constexpr ToolIcon kResizerIcon = code(59932);
constexpr ToolIcon kMergerIcon = code(59382);
constexpr ToolIcon kGifIcon = code(59034);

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

// A merger's first entry stands for the run: its trim and input data are left out.
template <class Record>
Json firstEntryWithoutInputs(const std::optional<std::vector<Record>>& entries) {
  if (!entries || entries->empty()) return nullptr;
  return without(entries->front().toJson(), {"inputPath", "inputInfo", "end", "start"});
}

// Each tool's options in its usage record.
void addOptionsHooks(std::vector<ToolInfo>& rows) {
  for (ToolInfo& row : rows) {
    switch (row.from) {
      case TaskFrom::all:
      case TaskFrom::audioMetadata:
        break;
      case TaskFrom::videoConverter:
        row.options = [](const OutputFile& f) { return jsonOf(f.converterOptions); };
        break;
      case TaskFrom::videoCompressor:
        row.options = [](const OutputFile& f) { return jsonOf(f.compressorOptions); };
        break;
      case TaskFrom::videoChangeSpeed:
        row.options = [](const OutputFile& f) { return jsonOf(f.changeSpeedOptions); };
        break;
      case TaskFrom::audioExtractor:
        row.options = [](const OutputFile& f) { return jsonOf(f.audioExtractorOptions); };
        break;
      case TaskFrom::gifMaker:
        row.options = [](const OutputFile& f) { return jsonOf(f.gifMakerOptions); };
        break;
      case TaskFrom::videoMerger:
        row.options = [](const OutputFile& f) { return firstEntryWithoutInputs(f.videoMergerOptions); };
        break;
      case TaskFrom::videoResizer:
        row.options = [](const OutputFile& f) { return jsonOf(f.videoReSizerOptions); };
        break;
      case TaskFrom::videoFlipRotate:
        row.options = [](const OutputFile& f) { return jsonOf(f.videoFlipRotateOptions); };
        break;
      case TaskFrom::videosPlayground:
        row.options = [](const OutputFile& f) { return without(jsonOf(f.videoEditorOptions), {"clips", "infos"}); };
        break;
      case TaskFrom::audioConverter:
        row.options = [](const OutputFile& f) { return jsonOf(f.audioConverterOptions); };
        break;
      case TaskFrom::audioMerger:
        row.options = [](const OutputFile& f) { return firstEntryWithoutInputs(f.audioMergerOptions); };
        break;
      case TaskFrom::audioWaveformVideo:
        row.options = [](const OutputFile& f) { return jsonOf(f.audioWaveformOptions); };
        break;
      case TaskFrom::imageResizer:
        row.options = [](const OutputFile& f) { return jsonOf(f.imageResizerOptions); };
        break;
      case TaskFrom::imageCompressor:
        row.options = [](const OutputFile& f) { return jsonOf(f.imageCompressorOptions); };
        break;
      case TaskFrom::imageConverter:
        row.options = [](const OutputFile& f) { return jsonOf(f.imageConverterOptions); };
        break;
      case TaskFrom::imageCropFlipRotate:
        row.options = [](const OutputFile& f) { return jsonOf(f.imageEditorOptions); };
        break;
      case TaskFrom::gifCompressor:
        row.options = [](const OutputFile& f) { return jsonOf(f.imageGifCompressorOptions); };
        break;
    }
  }
}

std::vector<ToolInfo> makeCatalogue() {
  std::vector<ToolInfo> rows;
  // The row's texts and places in the order of ToolInfo's fields; an empty rebuild key is the
  // screen id.
  auto add = [&rows](TaskFrom from, QString screenId, QString rebuildKey, InputKind inputKind, OutputKind outputKind,
                     QString title, QString subtitle, QString actionLabel, QString selectionActionPrefix,
                     QString runningText, std::vector<SidebarPlace> sidebar, std::vector<AllToolsPlace> allTools) {
    ToolInfo info;
    info.from = from;
    info.screenId = std::move(screenId);
    info.rebuildKey = rebuildKey.isEmpty() ? info.screenId : std::move(rebuildKey);
    info.inputKind = inputKind;
    info.outputKind = outputKind;
    info.title = std::move(title);
    info.subtitle = std::move(subtitle);
    info.actionLabel = std::move(actionLabel);
    info.selectionActionPrefix = std::move(selectionActionPrefix);
    info.runningText = std::move(runningText);
    info.sidebar = std::move(sidebar);
    info.allTools = std::move(allTools);
    rows.push_back(std::move(info));
  };

  add(TaskFrom::videoConverter, "videoConverter", {}, InputKind::video, OutputKind::video, "Converter",
       "Transform your video files to different formats", "Convert all", {}, "Converting...",
       {{kVideoSection, kVideoTools, 1, "Converter", kConverterIcon}},
       {{kVideoTools, 1, "Converter", "Transform your video files to different formats", kConverterIcon}});
  add(TaskFrom::videoCompressor, "videoCompressor", {}, InputKind::video, OutputKind::video, "Compressor",
       "Reduce file size while maintaining quality", "Compress all", {}, "Compressing...",
       {{kVideoSection, kVideoTools, 0, "Compressor", material(0xE94D, 18)}},
       {{kVideoTools, 0, "Compressor", "Reduce file size while maintaining quality", kCompressorIcon}});
  add(TaskFrom::videoChangeSpeed, "videoChangeSpeed", {}, InputKind::video, OutputKind::video, "Change speed",
       "Adjust the playback speed of your videos", "Start all", {}, "Changing Speed...",
       {{kVideoSection, kVideoTools, 5, "Change speed", material(0xE9E4)}},
       {{kVideoTools, 5, "Change speed", "Adjust the playback speed of your videos", material(0xE9E4)}});
  add(TaskFrom::audioExtractor, "videoAudioExtractor", {}, InputKind::video, OutputKind::audio, "Audio Extractor",
       "Separate and save audio tracks from your videos", "Start all", {}, "Extracting...",
       {{kVideoSection, kVideoTools, 7, "Audio extractor", code(59475)},
        {kAudioSection, kAudioTools, 2, "Audio extractor", material(0xE3A1)}},
       {{kVideoTools, 7, "Audio Extractor", "Separate and save audio tracks from your videos", code(59475)}});
  add(TaskFrom::gifMaker, "videoGifMaker", {}, InputKind::video, OutputKind::video, "GIF Maker",
       "Transform video clips into looping animations", "Start all", {}, "Making GIF...",
       {{kVideoSection, kVideoTools, 6, "Gif maker", kGifIcon}},
       {{kVideoTools, 6, "Gif maker", "Transform video clips into looping animations", kGifIcon}});
  add(TaskFrom::videoMerger, "videoMerger", {}, InputKind::video, OutputKind::video, "Merger",
       "Combine multiple video clips into a single file", "Start", {}, "Merging...",
       {{kVideoSection, kVideoTools, 3, "Merger", kMergerIcon}},
       {{kVideoTools, 3, "Merger", "Combine multiple video clips into a single file", kMergerIcon}});
  add(TaskFrom::videoResizer, "videoResizer", {}, InputKind::video, OutputKind::video, "Resizer",
       "Resize video to a specific resolution", "Start All", {}, "Resizing...",
       {{kVideoSection, kVideoTools, 2, "Resizer", kResizerIcon}},
       {{kVideoTools, 2, "Resizer", "Resize video to a specific resolution", kResizerIcon}});
  add(TaskFrom::videoFlipRotate, "videoFlipRotate", {}, InputKind::video, OutputKind::video, "Flip / Rotate",
       "Twist and turn for the perfect view", "Start", {}, "Flipping / Rotating...",
       {{kVideoSection, kVideoTools, 4, "Flip / Rotate", code(59959)}},
       {{kVideoTools, 4, "Flip / Rotate", "Twist and turn for the perfect view", code(59959)}});
  add(TaskFrom::videosPlayground, "videoEditor", {}, InputKind::project, OutputKind::video, "Videos Playground",
       "Crop, trim, merge clips with super ease.", {}, {}, "Processing...",
       {{kVideoSection, QStringLiteral("More Tool(s)"), 8, "Playground", code(58316)}},
       {{kVideoTools, 8, "Videos Playground", "Crop, trim, merge clips with super ease.", code(58316)}});
  // The four audio tools share one rebuild key.
  add(TaskFrom::audioConverter, "audioConverter", "audioConverter", InputKind::audio, OutputKind::audio,
       "Audio converter", "Transform your audio files to different formats", "Convert all", "Convert Selected (",
       "Processing...",
       {{kAudioSection, kAudioTools, 0, "Converter", kConverterIcon}},
       {{kAudioTools, 0, "Converter", "Transform your audio files to different formats", kConverterIcon}});
  add(TaskFrom::audioMerger, "audioMerger", "audioConverter", InputKind::audio, OutputKind::audio, "Audio Merger",
       "Combine multiple audio files into a single file", "Start", {}, "Processing...",
       {{kAudioSection, kAudioTools, 1, "Merger", kMergerIcon}},
       {{kAudioTools, 1, "Merger", "Combine multiple audio clips into a single file", kMergerIcon}});
  add(TaskFrom::audioWaveformVideo, "audioWaveformVideo", "audioConverter", InputKind::audio, OutputKind::video,
       "Waveform Video Maker", "Create a waveform video from audio files", "Start", {}, "Processing...",
       {{kAudioSection, kAudioTools, 3, "Waveform video", code(63563)}},
       {{kAudioTools, 2, "Waveform video", "Create a video from your audio files", code(59475)}});
  add(TaskFrom::audioMetadata, "audioMetadata", "audioConverter", InputKind::audio, OutputKind::audio,
       "Audio Metadata", "Edit and update audio file metadata", "Start all", "Start Selected (", "Processing...",
       {{kAudioSection, kAudioTools, 4, "Metadata", code(62271)}},
       {{kAudioTools, 3, "Audio Metadata", "Extract metadata from your audio files", code(62271)}});
  add(TaskFrom::imageResizer, "imageResizer", {}, InputKind::image, OutputKind::image, "Image Resizer",
       "Resize images with precision and flexibility", "Resize all", "Resize Selected (", "Processing...",
       {{kImageSection, kImageTools, 2, "Resizer", kResizerIcon}},
       {{kImageTools, 2, "Resizer", "Resize image to a specific resolution", kResizerIcon}});
  add(TaskFrom::imageCompressor, "imageCompressor", {}, InputKind::image, OutputKind::image, "Compressor",
       "Reduce image size while maintaining quality", "Compress all", "Compress Selected (", "Processing...",
       {{kImageSection, kImageTools, 0, "Compressor", kCompressorIcon}},
       {{kImageTools, 1, "Compressor", "Reduce file size while maintaining quality", kCompressorIcon}});
  add(TaskFrom::imageConverter, "imageConverter", {}, InputKind::image, OutputKind::image, "Converter",
       "Convert images to different formats", "Convert all", "Convert Selected (", "Processing...",
       {{kImageSection, kImageTools, 1, "Converter", kConverterIcon}},
       {{kImageTools, 0, "Converter", "Transform your image files to different formats", kConverterIcon}});
  add(TaskFrom::imageCropFlipRotate, "imageCropFlipRotate", {}, InputKind::image, OutputKind::image,
       "Crop / Flip / Rotate", "Crop / Flip / Rotate image files with ease.", "Start all", "Start Selected (",
       "Processing...", {{kImageSection, kImageTools, 3, "Crop / Flip / Rotate", code(61484)}},
       {{kImageTools, 3, "Crop / Flip / Rotate", "Twist and turn for the perfect view", code(61484)}});
  add(TaskFrom::gifCompressor, "gifimageCompressor", {}, InputKind::image, OutputKind::image, "Compress GIF",
       "Reduce GIF file's size while maintaining quality", "Compress all", "Compress Selected (", "Processing...",
       {{kImageSection, QStringLiteral("GIF Tool(s)"), 4, "Compress Gif", kGifIcon}},
       {{kImageTools, 4, "Gif compressor", "Compress your gifs to reduce file size", kGifIcon}});
  addOptionsHooks(rows);
  for (ToolInfo& row : rows) {
    if (row.from == TaskFrom::audioExtractor) {
      row.acceptsMedia = [](const MediaInformation& info) { return info.hasAudio(); };
      row.refusedOne = QStringLiteral("doesn't have audio");
      row.refusedMany = QStringLiteral("don't have audio");
    }
    if (row.from == TaskFrom::audioMetadata) row.editsTags = true;
  }
  return rows;
}

}  // namespace

const QStringList& ToolInfo::extensions() const {
  static const QStringList none;
  switch (inputKind) {
    case InputKind::video:
      return ToolCatalogue::videoExtensions();
    case InputKind::audio:
      return ToolCatalogue::audioExtensions();
    case InputKind::image:
      if (from == TaskFrom::gifCompressor) return ToolCatalogue::gifExtensions();
      if (from == TaskFrom::imageConverter) return ToolCatalogue::convertibleImageExtensions();
      return ToolCatalogue::imageExtensions();
    case InputKind::project:
      return none;
  }
  return none;
}

bool ToolInfo::accepts(const QString& path) const { return extensions().contains(ToolCatalogue::extensionOf(path)); }

namespace ToolCatalogue {

const std::vector<ToolInfo>& all() {
  static const std::vector<ToolInfo> rows = makeCatalogue();
  return rows;
}

const ToolInfo* find(TaskFrom from) {
  for (const ToolInfo& row : all()) {
    if (row.from == from) return &row;
  }
  return nullptr;
}

const ToolInfo* findByScreen(const QString& screenId) {
  for (const ToolInfo& row : all()) {
    if (row.screenId == screenId) return &row;
  }
  return nullptr;
}

QString screenIdOf(TaskFrom from) {
  const ToolInfo* row = find(from);
  return row ? row->screenId : QString();
}

QString rebuildKeyOf(TaskFrom from) {
  const ToolInfo* row = find(from);
  return row ? row->rebuildKey : QString();
}

QStringList screenIdsOf(InputKind kind) {
  QStringList ids;
  for (const ToolInfo& row : all()) {
    if (row.inputKind == kind) ids << row.screenId;
  }
  return ids;
}

const QStringList& videoExtensions() {
  static const QStringList list = {"mp4", "mkv", "avi", "mov", "flv", "webm", "wmv", "mpg", "mpeg", "3gp"};
  return list;
}

const QStringList& audioExtensions() {
  static const QStringList list = {"mp3",  "aac", "ogg", "wma", "opus", "wav", "flac", "alac", "ape",
                                   "aiff", "dsf", "dff", "m4a", "mka",  "midi", "mid", "ra",   "ram"};
  return list;
}

const QStringList& imageExtensions() {
  static const QStringList list = {"jpg",  "jpeg", "png",  "webp", "bmp",  "tiff",
                                   "heic", "jpe",  "jfif", "tif",  "heif", "dib"};
  return list;
}

const QStringList& gifExtensions() {
  static const QStringList list = {"gif"};
  return list;
}

const QStringList& convertibleImageExtensions() {
  static const QStringList list = imageExtensions() + gifExtensions();
  return list;
}

QString extensionOf(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

}  // namespace ToolCatalogue
