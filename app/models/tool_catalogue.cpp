/*
 * Holds the table of tools and answers questions about it: which row belongs to an origin or a
 * page, and which file names a tool takes. The table is built once, on the first call of all():
 * one pass adds the rows, a second attaches the option readers, and a last one sets the extras of
 * two audio tools. Lookups then scan that constant table. File checks reduce a path to its
 * lower-cased extension and test it against fixed lists chosen by the tool's input kind, with
 * exceptions for two image tools.
 */
#include "models/tool_catalogue.h"

#include <initializer_list>

#include <QFileInfo>

#include "models/output_file.h"
#include "utils/task_helper/media_information.h"
#include "utils/json_read.h"

namespace {

// These strings are constructed during static initialization, and the catalogue copies them when
// it is first built. A static initializer in another source file must therefore not be the first
// to call all(), since it could run before they exist.
const QString kVideoSection = QStringLiteral("videoToolsScreen");
const QString kAudioSection = QStringLiteral("audioToolsScreen");
const QString kImageSection = QStringLiteral("imageToolsScreen");
const QString kVideoTools = QStringLiteral("Video Tools");
const QString kAudioTools = QStringLiteral("Audio Tools");
const QString kImageTools = QStringLiteral("Image Tools");

// Marks the value as a Material glyph itself; the size can be overridden, as the video
// compressor's sidebar entry does with 18.
constexpr ToolIcon material(char32_t glyph, double size = 20) { return ToolIcon{glyph, true, size}; }
// Marks the value as a code point of the tool icon table, at the fixed size of 20.
constexpr ToolIcon code(char32_t point) { return ToolIcon{point, false, 20}; }

// Shared by every entry of the same label across the sections.
constexpr ToolIcon kCompressorIcon = material(0xE94D);
constexpr ToolIcon kConverterIcon = material(0xE028);
constexpr ToolIcon kResizerIcon = code(59932);
constexpr ToolIcon kMergerIcon = code(59382);
constexpr ToolIcon kGifIcon = code(59034);

// An option set the task doesn't have becomes JSON null rather than an empty object, so the two
// stay distinguishable in the usage record.
template <class Record>
Json jsonOf(const std::optional<Record>& record) {
  return record ? record->toJson() : Json(nullptr);
}

// Works on its own copy, so the caller's value keeps its keys. Only the top level is searched, and
// a key that isn't there is ignored.
Json without(Json map, std::initializer_list<const char*> keys) {
  // jsonOf gives null for absent options, and erasing a key from a JSON value that isn't an object
  // throws; such values pass through unchanged.
  if (map.is_object()) {
    for (const char* key : keys) map.erase(key);
  }
  return map;
}

// A merger's first entry stands for the run: its trim and input data are left out.
template <class Record>
Json firstEntryWithoutInputs(const std::optional<std::vector<Record>>& entries) {
  // Covers both an absent list and a present but empty one, because front() on an empty vector is
  // undefined. Both give JSON null.
  if (!entries || entries->empty()) return nullptr;
  // With three merged clips, only the first one's remaining settings are recorded; the second and
  // third leave no trace here.
  return without(entries->front().toJson(), {"inputPath", "inputInfo", "end", "start"});
}

// Each tool's options in its usage record.
void addOptionsHooks(std::vector<ToolInfo>& rows) {
  // The lambdas capture nothing, which lets them convert to the plain function pointer in
  // ToolInfo::options; whatever they report has to come from the OutputFile passed in. The switch
  // has no default, so a compiler that warns about unhandled enumerators can point out a new tool
  // here.
  for (ToolInfo& row : rows) {
    switch (row.from) {
      // `all` has no row and is listed only to complete the switch. The metadata tool keeps a null
      // `options`, so callers must test the pointer before calling it.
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
        // The editor's clip list and its infos are dropped and the other top-level settings stay.
        // When the record has no editor options, the null from jsonOf comes through as it is.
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
        // These options are kept in memory only and never reach the history row, so this hook
        // needs the record of the task as it ran, not one rebuilt from JSON.
        row.options = [](const OutputFile& f) { return jsonOf(f.imageGifCompressorOptions); };
        break;
    }
  }
}

// Rows must be added in TaskFrom order: nothing sorts them later, and all() and screenIdsOf() hand
// them out in the order they stand here.
std::vector<ToolInfo> makeCatalogue() {
  std::vector<ToolInfo> rows;
  // The row's texts and places in the order of ToolInfo's fields; an empty rebuild key is the
  // screen id. The name labels the sidebar entries and the all-tools card (their own label and
  // title are left empty here).
  auto add = [&rows](TaskFrom from, QString screenId, QString rebuildKey, InputKind inputKind, OutputKind outputKind,
                     QString name, QString title, QString subtitle, QString actionLabel, QString selectionActionPrefix,
                     QString runningText, std::vector<SidebarPlace> sidebar, std::vector<AllToolsPlace> allTools) {
    ToolInfo info;
    info.from = from;
    info.screenId = std::move(screenId);
    // Reads info.screenId because the parameter was moved from just above. The video merger passes
    // {} and gets "videoMerger"; the audio merger passes "audioConverter" and keeps that.
    info.rebuildKey = rebuildKey.isEmpty() ? info.screenId : std::move(rebuildKey);
    info.inputKind = inputKind;
    info.outputKind = outputKind;
    // One name wherever the tool is listed.
    for (SidebarPlace& place : sidebar) place.label = name;
    for (AllToolsPlace& place : allTools) place.title = name;
    // The move has to follow both loops, which still copy `name` into the places; moved earlier,
    // labels and titles would lose their text.
    info.name = std::move(name);
    info.title = std::move(title);
    info.subtitle = std::move(subtitle);
    info.actionLabel = std::move(actionLabel);
    info.selectionActionPrefix = std::move(selectionActionPrefix);
    info.runningText = std::move(runningText);
    info.sidebar = std::move(sidebar);
    info.allTools = std::move(allTools);
    rows.push_back(std::move(info));
  };

  // The numbers inside the places are display positions, independent of the row's position in the
  // table: this row comes first, yet the converter is listed at 1, after the compressor at 0.
  add(TaskFrom::videoConverter, "videoConverter", {}, InputKind::video, OutputKind::video, "Converter", "Converter",
      "Transform your video files to different formats", "Convert all", {}, "Converting...",
      {{kVideoSection, kVideoTools, 1, kConverterIcon, {}}},
      {{kVideoTools, 1, "Transform your video files to different formats", kConverterIcon, {}}});
  // The same glyph is used twice at different sizes: 18 in the sidebar, and 20 on the card through
  // kCompressorIcon.
  add(TaskFrom::videoCompressor, "videoCompressor", {}, InputKind::video, OutputKind::video, "Compressor", "Compressor",
      "Reduce file size while maintaining quality", "Compress all", {}, "Compressing...",
      {{kVideoSection, kVideoTools, 0, material(0xE94D, 18), {}}},
      {{kVideoTools, 0, "Reduce file size while maintaining quality", kCompressorIcon, {}}});
  add(TaskFrom::videoChangeSpeed, "videoChangeSpeed", {}, InputKind::video, OutputKind::video, "Change speed",
      "Change speed", "Adjust the playback speed of your videos", "Start all", {}, "Changing Speed...",
      {{kVideoSection, kVideoTools, 5, material(0xE9E4), {}}},
      {{kVideoTools, 5, "Adjust the playback speed of your videos", material(0xE9E4), {}}});
  // Two sidebar places with their own positions and icons, 7 among the video tools and 2 among the
  // audio tools, but a single card. The page id differs from the enumerator's name, so ids must be
  // looked up and not built from taskFromName(). Its input is video, so
  // screenIdsOf(InputKind::audio) leaves it out although it stands in the audio section.
  add(TaskFrom::audioExtractor, "videoAudioExtractor", {}, InputKind::video, OutputKind::audio, "Audio extractor",
      "Audio Extractor", "Separate and save audio tracks from your videos", "Start all", {}, "Extracting...",
      {{kVideoSection, kVideoTools, 7, code(59475), {}}, {kAudioSection, kAudioTools, 2, material(0xE3A1), {}}},
      {{kVideoTools, 7, "Separate and save audio tracks from your videos", code(59475), {}}});
  // The output counts as video here, whereas the GIF compressor's counts as an image; code that
  // branches on the output kind treats the two tools' results differently.
  add(TaskFrom::gifMaker, "videoGifMaker", {}, InputKind::video, OutputKind::video, "GIF maker", "GIF Maker",
      "Transform video clips into looping animations", "Start all", {}, "Making GIF...",
      {{kVideoSection, kVideoTools, 6, kGifIcon, {}}},
      {{kVideoTools, 6, "Transform video clips into looping animations", kGifIcon, {}}});
  add(TaskFrom::videoMerger, "videoMerger", {}, InputKind::video, OutputKind::video, "Merger", "Merger",
      "Combine multiple video clips into a single file", "Start", {}, "Merging...",
      {{kVideoSection, kVideoTools, 3, kMergerIcon, {}}},
      {{kVideoTools, 3, "Combine multiple video clips into a single file", kMergerIcon, {}}});
  add(TaskFrom::videoResizer, "videoResizer", {}, InputKind::video, OutputKind::video, "Resizer", "Resizer",
      "Resize video to a specific resolution", "Start all", {}, "Resizing...",
      {{kVideoSection, kVideoTools, 2, kResizerIcon, {}}},
      {{kVideoTools, 2, "Resize video to a specific resolution", kResizerIcon, {}}});
  add(TaskFrom::videoFlipRotate, "videoFlipRotate", {}, InputKind::video, OutputKind::video, "Flip / Rotate",
      "Flip / Rotate", "Twist and turn for the perfect view", "Start", {}, "Flipping / Rotating...",
      {{kVideoSection, kVideoTools, 4, code(59959), {}}},
      {{kVideoTools, 4, "Twist and turn for the perfect view", code(59959), {}}});
  // A project input has no file extensions, so extensions() is empty and accepts() refuses any
  // path for this tool. Position 8 carries on from the extractor's 7 although the group heading
  // changes, as positions run across the whole section.
  add(TaskFrom::videosPlayground, "videoEditor", {}, InputKind::project, OutputKind::video, "Playground",
      "Videos Playground", "Crop, trim, merge clips with super ease.", {}, {}, "Processing...",
      {{kVideoSection, QStringLiteral("More Tool(s)"), 8, code(58316), {}}},
      {{kVideoTools, 8, "Crop, trim, merge clips with super ease.", code(58316), {}}});
  // The four audio tools share one rebuild key.
  add(TaskFrom::audioConverter, "audioConverter", "audioConverter", InputKind::audio, OutputKind::audio, "Converter",
      "Audio converter", "Transform your audio files to different formats", "Convert all", "Convert Selected (",
      "Processing...", {{kAudioSection, kAudioTools, 0, kConverterIcon, {}}},
      {{kAudioTools, 0, "Transform your audio files to different formats", kConverterIcon, {}}});
  add(TaskFrom::audioMerger, "audioMerger", "audioConverter", InputKind::audio, OutputKind::audio, "Merger",
      "Audio Merger", "Combine multiple audio files into a single file", "Start", {}, "Processing...",
      {{kAudioSection, kAudioTools, 1, kMergerIcon, {}}},
      {{kAudioTools, 1, "Combine multiple audio clips into a single file", kMergerIcon, {}}});
  // Third position in the sidebar list but 2 on the card, because the audio extractor occupies 2
  // in the audio sidebar and has its card under the video tools. The metadata tool is shifted by
  // one in the same way, 4 against 3.
  add(TaskFrom::audioWaveformVideo, "audioWaveformVideo", "audioConverter", InputKind::audio, OutputKind::video,
      "Waveform video", "Waveform Video Maker", "Create a waveform video from audio files", "Start", {},
      "Processing...", {{kAudioSection, kAudioTools, 3, code(63563), {}}},
      {{kAudioTools, 2, "Create a video from your audio files", code(59475), {}}});
  add(TaskFrom::audioMetadata, "audioMetadata", "audioConverter", InputKind::audio, OutputKind::audio, "Metadata",
      "Audio Metadata", "Edit and update audio file metadata", "Start all", "Start Selected (", "Processing...",
      {{kAudioSection, kAudioTools, 4, code(62271), {}}},
      {{kAudioTools, 3, "Edit the metadata of your audio files", code(62271), {}}});
  // The selection prefix ends in an open parenthesis for the count to follow: with three files
  // chosen the label reads "Resize Selected (3)".
  add(TaskFrom::imageResizer, "imageResizer", {}, InputKind::image, OutputKind::image, "Resizer", "Image Resizer",
      "Resize images with precision and flexibility", "Resize all", "Resize Selected (", "Processing...",
      {{kImageSection, kImageTools, 2, kResizerIcon, {}}},
      {{kImageTools, 2, "Resize image to a specific resolution", kResizerIcon, {}}});
  // Sidebar and card positions differ on purpose of neither list following the other: the
  // compressor is 0 in the sidebar and 1 on the card, the converter below 1 and 0.
  add(TaskFrom::imageCompressor, "imageCompressor", {}, InputKind::image, OutputKind::image, "Compressor", "Compressor",
      "Reduce image size while maintaining quality", "Compress all", "Compress Selected (", "Processing...",
      {{kImageSection, kImageTools, 0, kCompressorIcon, {}}},
      {{kImageTools, 1, "Reduce file size while maintaining quality", kCompressorIcon, {}}});
  add(TaskFrom::imageConverter, "imageConverter", {}, InputKind::image, OutputKind::image, "Converter", "Converter",
      "Convert images to different formats", "Convert all", "Convert Selected (", "Processing...",
      {{kImageSection, kImageTools, 1, kConverterIcon, {}}},
      {{kImageTools, 0, "Transform your image files to different formats", kConverterIcon, {}}});
  add(TaskFrom::imageCropFlipRotate, "imageCropFlipRotate", {}, InputKind::image, OutputKind::image,
      "Crop / Flip / Rotate", "Crop / Flip / Rotate", "Crop / Flip / Rotate image files with ease.", "Start all",
      "Start Selected (", "Processing...", {{kImageSection, kImageTools, 3, code(61484), {}}},
      {{kImageTools, 3, "Twist and turn for the perfect view", code(61484), {}}});
  // The page id is matched letter for letter by findByScreen(), so this spelling has to be used
  // wherever the page is named.
  add(TaskFrom::gifCompressor, "gifimageCompressor", {}, InputKind::image, OutputKind::image, "GIF compressor",
      "GIF compressor", "Reduce GIF file's size while maintaining quality", "Compress all", "Compress Selected (",
      "Processing...", {{kImageSection, QStringLiteral("GIF Tool(s)"), 4, kGifIcon, {}}},
      {{kImageTools, 4, "Compress your GIFs to reduce file size", kGifIcon, {}}});
  // Has to run after the last add(), since it only visits rows that already exist; a row added
  // later would keep a null `options`.
  addOptionsHooks(rows);
  for (ToolInfo& row : rows) {
    if (row.from == TaskFrom::audioExtractor) {
      // Rows without this hook keep a null pointer, meaning no check on the probed streams. The
      // two texts continue a count, as in "1 file doesn't have audio" and "2 files don't have
      // audio".
      row.acceptsMedia = [](const MediaInformation& info) { return info.hasAudio(); };
      row.refusedOne = QStringLiteral("doesn't have audio");
      row.refusedMany = QStringLiteral("don't have audio");
    }
    if (row.from == TaskFrom::audioMetadata) row.editsTags = true;
  }
  return rows;
}

}  // namespace

// The returned references point to function-local statics, so they stay valid after the ToolInfo
// itself is gone.
const QStringList& ToolInfo::extensions() const {
  static const QStringList none;
  switch (inputKind) {
    case InputKind::video:
      return ToolCatalogue::videoExtensions();
    case InputKind::audio:
      return ToolCatalogue::audioExtensions();
    case InputKind::image:
      // The origin is tested before the general image list is used: the GIF compressor gets only
      // "gif", the image converter gets the still formats plus "gif", and the other image tools
      // get the still formats alone.
      if (from == TaskFrom::gifCompressor) return ToolCatalogue::gifExtensions();
      if (from == TaskFrom::imageConverter) return ToolCatalogue::convertibleImageExtensions();
      return ToolCatalogue::imageExtensions();
    case InputKind::project:
      return none;
  }
  // Each enumerator has returned above; this line serves a value outside the enum and gives the
  // function a return on every path.
  return none;
}

bool ToolInfo::accepts(const QString& path) const {
  // A video or an audio tool takes any media file by its name; its streams decide its kind.
  if (inputKind == InputKind::video || inputKind == InputKind::audio) {
    // Wider than what the picker offers: "Song.MP3" becomes "mp3" and passes for the video
    // converter too, leaving the decision to the probe, while "photo.png" is refused by name.
    return ToolCatalogue::mediaExtensions().contains(ToolCatalogue::extensionOf(path));
  }
  // "anim.gif" is refused for the image resizer and taken by the image converter. A name without
  // an extension gives an empty text, which is in none of the lists.
  return extensions().contains(ToolCatalogue::extensionOf(path));
}

bool ToolInfo::asksContent(const QString& path) const {
  // Image tools write "same as input" by the input's name, which must then be a format's.
  if (inputKind != InputKind::video && inputKind != InputKind::audio) return false;
  // "take.rec" and a plain "download" give true. "photo.png" gives false even for a video tool,
  // because its name already tells what it is.
  return !ToolCatalogue::isKnownExtension(ToolCatalogue::extensionOf(path));
}

namespace ToolCatalogue {

const std::vector<ToolInfo>& all() {
  // The static is initialized once, even when several threads call at the same time. The vector is
  // constant afterwards, so the row pointers given out by find() and findByScreen() stay valid and
  // must not be deleted.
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
  // The comparison is case-sensitive, and an empty id matches nothing because each row has a page
  // id.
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
  // Several tools can share a key: audioMerger gives "audioConverter", whereas videoMerger gives
  // its own page id. The null test is needed for `all`, which has no row.
  return row ? row->rebuildKey : QString();
}

// Selects by what the tool reads, not by the section it is listed in, so the waveform tool counts
// as audio although it writes video.
QStringList screenIdsOf(InputKind kind) {
  QStringList ids;
  for (const ToolInfo& row : all()) {
    if (row.inputKind == kind) ids << row.screenId;
  }
  return ids;
}

// Entries here and in the other lists must be lower-case and without the point: contains() is
// case-sensitive, and extensionOf() delivers that form.
const QStringList& videoExtensions() {
  // The first row are the long-standing ones; the others are what cameras, phones, discs and
  // broadcast captures write: MPEG transport streams (DVB ".ts", AVCHD ".mts"/".m2ts"), DV tape,
  // DVD ".vob", MXF, Theora ".ogv", MPEG-4 ".m4v"/".3g2"/".f4v", Windows Media ".asf", camcorders'
  // MPEG-2 ".mod"/".tod".
  static const QStringList list = {"mp4", "mkv", "avi", "mov",  "flv", "webm", "wmv",  "mpg", "mpeg", "3gp",
                                   "m4v", "ts",  "mts", "m2ts", "m2t", "dv",   "ogv",  "vob", "mxf",  "3g2",
                                   "f4v", "asf", "mod", "tod",  "m2v", "mpe",  "divx", "rm",  "rmvb"};
  return list;
}

const QStringList& audioExtensions() {
  // The first row are the long-standing ones; the others are the usual names of the other audio
  // containers this system's ffmpeg reads (audio-only WebM and MP4 audio books among them).
  static const QStringList list = {"mp3",  "aac", "ogg",  "wma", "opus", "wav", "flac", "alac", "ape",
                                   "aiff", "dsf", "dff",  "m4a", "mka",  "midi", "mid", "ra",   "ram",
                                   "webm", "weba", "m4b", "m4r", "oga",  "spx",  "aif", "aifc", "caf",
                                   "amr",  "ac3", "eac3", "dts", "mp2",  "mpa",  "au",  "w64",  "wv",
                                   "tta",  "mpc", "tak"};
  return list;
}

const QStringList& mediaExtensions() {
  static const QStringList list = [] {
    // The copy detaches when it is first appended to, so the shared video list stays as it was.
    QStringList both = videoExtensions();
    for (const QString& extension : audioExtensions()) {
      // "webm" is in both source lists and would otherwise appear twice.
      if (!both.contains(extension)) both << extension;
    }
    return both;
  }();
  return list;
}

const QStringList& imageExtensions() {
  // Phones' AVIF and HEIF, layered Photoshop files (their flattened picture), icons.
  static const QStringList list = {"jpg",  "jpeg", "png",  "webp", "bmp",  "tiff", "heic", "jpe",
                                   "jfif", "tif",  "heif", "dib",  "avif", "psd",  "ico"};
  return list;
}

const QStringList& gifExtensions() {
  static const QStringList list = {"gif"};
  return list;
}

const QStringList& convertibleImageExtensions() {
  // Built from the two other lists, so a still format added to imageExtensions() is taken by the
  // converter as well.
  static const QStringList list = imageExtensions() + gifExtensions();
  return list;
}

// This list is maintained separately from videoExtensions(): a format added there is readable but
// not writable until it is added here. "mkv" gives true, "vob" gives false, and so does "MKV", as
// the caller has to lower-case first.
bool isWritableVideoExtension(const QString& extension) {
  static const QStringList list = {"mp4",  "mkv", "avi", "mov", "flv", "webm", "wmv", "mpg",
                                   "mpeg", "3gp", "m4v", "ts",  "mts", "m2ts", "m2t", "3g2"};
  return list.contains(extension);
}

// Three lists are enough: the media list already joins video and audio, and the convertible list
// is made of the other two.
bool isKnownExtension(const QString& extension) {
  return mediaExtensions().contains(extension) || imageExtensions().contains(extension) ||
         gifExtensions().contains(extension);
}

QString extensionOf(const QString& path) {
  // Taking the file name first keeps a point in a folder's name from counting: "/my.files/clip"
  // has no extension.
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // Only the part after the last point counts, so "a.tar.GZ" gives "gz". A leading point counts as
  // well, making ".rec" give "rec", and a name ending in a point gives an empty text.
  return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

}  // namespace ToolCatalogue
