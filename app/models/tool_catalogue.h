#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include "models/task_enums.h"

class MediaInformation;
class OutputFile;

// What a tool takes as input, and so which list, tile and probe its page uses.
enum class InputKind { video, audio, image, project };

// What a tool writes, for the outputs page (thumbnail kind, video facts).
enum class OutputKind { video, audio, image };

// A glyph of the icon font: a code point of the tool icon table, or a Material glyph itself.
struct ToolIcon {
  char32_t value = 0;
  bool material = false;
  double size = 20;
};

// Where a tool shows up in the sidebar of a tools section. A tool may stand in more than one
// section (the audio extractor is in the video and the audio sections).
struct SidebarPlace {
  QString section;  // "videoToolsScreen", "audioToolsScreen", "imageToolsScreen"
  QString group;    // the group heading ("Video Tools", "More Tool(s)", ...)
  int order = 0;  // place within the section, across its groups
  ToolIcon icon;
  QString label;  // the tool's name
};

// A tool's card on the all-tools page.
struct AllToolsPlace {
  QString heading;  // "Video Tools", "Audio Tools", "Image Tools"
  int order = 0;
  QString description;
  ToolIcon icon;
  QString title;  // the tool's name
};

// One tool: everything the shell, the state holder and the outputs page know about it without
// knowing the tool itself. The tool's own code adds its task object, page, panel and summary.
struct ToolInfo {
  TaskFrom from = TaskFrom::all;
  QString screenId;    // page id, key of its input list
  QString rebuildKey;  // what its queueing notifies
  InputKind inputKind = InputKind::video;
  OutputKind outputKind = OutputKind::video;
  // The tool's name wherever tools are listed: its sidebar entries, its all-tools card and the
  // opened-file dialog.
  QString name;
  QString title;  // its page's title
  QString subtitle;
  QString actionLabel;            // without a selection
  QString selectionActionPrefix;  // "Compress Selected (": n and ")" follow; empty when the label stays
  QString runningText;            // the outputs page's status while the task runs
  std::vector<SidebarPlace> sidebar;
  std::vector<AllToolsPlace> allTools;
  // Whether a probed input may join the tool's list (the audio extractor takes only videos with
  // sound); the refused ones are named in a toast: "1 file " + `refusedOne` or
  // "N files " + `refusedMany`, then their names.
  bool (*acceptsMedia)(const MediaInformation& info) = nullptr;
  QString refusedOne;
  QString refusedMany;
  // The metadata tool: its inputs start with the file's own tags and take the cover as artwork.
  bool editsTags = false;
  // The options a finished task ran with, for its usage record; null when the tool has none.
  nlohmann::ordered_json (*options)(const OutputFile& file) = nullptr;

  // The lower-cased extensions (without the point) this tool's file picker offers.
  const QStringList& extensions() const;
  // Whether a file of this name may be probed for the tool: for a video or an audio tool any
  // media extension (its streams then decide its kind), for an image tool its own extensions.
  bool accepts(const QString& path) const;
  // Whether a file whose name tells no kind at all (no extension of any list: a recording named
  // ".rec", a download without one) is probed to learn what it holds: for a video or an audio
  // tool. Such a file that cannot be read is then of no kind the tool takes.
  bool asksContent(const QString& path) const;
};

namespace ToolCatalogue {

// Every tool, in TaskFrom order (without `all`).
const std::vector<ToolInfo>& all();
// The row of a tool; null for `all`.
const ToolInfo* find(TaskFrom from);
// The row whose page is `screenId`; null when no tool has that page.
const ToolInfo* findByScreen(const QString& screenId);

// The tool page of an origin (empty for `all`) and the rebuild key its queueing notifies.
QString screenIdOf(TaskFrom from);
QString rebuildKeyOf(TaskFrom from);
// The pages of every tool taking `kind`, in TaskFrom order.
QStringList screenIdsOf(InputKind kind);

// The extensions each input kind accepts, lower-cased and without the point. GIF pictures are
// accepted by the GIF compressor, which accepts nothing else, and by the image converter (its
// first frame, or every frame where the format holds several). The still-image list holds
// every usual extension of the formats the image tools read (JPEG, PNG, WebP, BMP, TIFF, HEIF,
// AVIF, PSD, ICO); the video list every usual one of cameras, discs and captures.
const QStringList& videoExtensions();
const QStringList& audioExtensions();
// The video and the audio extensions: names whose streams decide whether they are video or audio
// (".webm" is either).
const QStringList& mediaExtensions();
const QStringList& imageExtensions();
const QStringList& gifExtensions();
// The still images and GIF pictures: what the image converter takes.
const QStringList& convertibleImageExtensions();
// Whether the video tools write a file of that extension (lower-cased) with their usual codecs:
// the long-standing video extensions and the MPEG-4 and transport-stream ones. DV, DVD, MXF and
// Ogg hold only their own codecs; other names name no container ffmpeg writes.
bool isWritableVideoExtension(const QString& extension);
// Whether `extension` (lower-cased, without the point) is in any of the lists above.
bool isKnownExtension(const QString& extension);
// The lower-cased text after the last point of the path's file name; empty without one.
QString extensionOf(const QString& path);

}  // namespace ToolCatalogue
