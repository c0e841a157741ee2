/*
 * Converts a video editor project to and from its stored JSON. Reading checks the outer object and
 * the id first, then builds the clips and the per-file information entry by entry, each under its
 * own location text so that an error tells which entry failed. The remaining keys fall back to
 * defaults, and the stored run time goes in last, over the one the constructor took. Writing
 * produces the same keys, so a saved project can be read back.
 */
#include "models/video_editor_options.h"

#include <string>
#include <utility>

#include "utils/error_catcher/error_catcher.h"

using namespace json_read;

VideoEditorOptions::VideoEditorOptions(QString id, std::vector<ClipModel> clips, double aspectRatio,
                                       QString aspectRatioName, std::chrono::microseconds totalDuration,
                                       QString fileName, QString outputPath, Infos infos, QString paddingColor)
    : id(std::move(id)), lastRun(QDateTime::currentDateTime()), clips(std::move(clips)), aspectRatio(aspectRatio),
      aspectRatioName(std::move(aspectRatioName)), totalDuration(totalDuration), fileName(std::move(fileName)),
      outputPath(std::move(outputPath)), infos(std::move(infos)), paddingColor(std::move(paddingColor)) {}

VideoEditorOptions VideoEditorOptions::fromJson(const Json& map) {
  requireObjectValue(map, "VideoEditorOptions");
  const QString id = requireString(map, "id");

  std::vector<ClipModel> clips;
  // A missing or null key skips the block and leaves the project without clips; only a present
  // value of another type is an error.
  if (const Json* list = optionalValue(map, "clips")) {
    if (!list->is_array()) requireArray(map, "clips");  // names the key and the wrong type
    for (std::size_t i = 0; i < list->size(); ++i) {
      // The same location text goes to nested and to refusesClipAlone, so both must keep using it.
      // It counts stored positions: when clips[1] is left out, the stored clips[2] becomes the
      // second clip in memory, while errors still call it clips[2].
      const std::string where = "clips[" + std::to_string(i) + "]";
      // The try stands inside the loop so that one refused clip costs only itself; an error of
      // another kind is thrown on and ends the whole read.
      try {
        clips.push_back(nested(where, [&] { return ClipModel::fromJson((*list)[i]); }));
      } catch (const JsonReadError& error) {
        // A stored clip that ends before it begins, or whose size is past any picture's (a
        // damaged or hand-edited document), is left out: which of its figures is wrong cannot be
        // told, and ffmpeg refuses such a reading. The playground's other clips stay the user's.
        if (!ClipModel::refusesClipAlone(error, where)) throw;
        ErrorCatcher::instance()._handleAsyncError(
            QStringLiteral("A playground's clip is left out: %1").arg(QString::fromUtf8(error.what())),
            QStringLiteral("VideoEditorOptions.fromJson"));
      }
    }
  }

  Infos infos;
  if (const Json* map_ = optionalValue(map, "infos")) {
    if (!map_->is_object()) requireObject(map, "infos");
    for (const auto& [path, info] : map_->items()) {
      infos.emplace(QString::fromStdString(path),
                    nested("infos." + path, [&] { return MediaInformation::fromJson(info); }));
    }
  }

  // Each default applies on its own. 1.0 and "1:1" describe the same square frame, so a change to
  // one needs the other changed too. Both containers are moved from here and must not be read
  // afterwards.
  VideoEditorOptions project(id, std::move(clips), optionalReal(map, "aspectRatio").value_or(1.0),
                             optionalString(map, "aspectRatioName").value_or(QStringLiteral("1:1")),
                             optionalMillis(map, "totalDuration").value_or(std::chrono::microseconds(0)),
                             optionalString(map, "fileName").value_or(QStringLiteral("untitled playground")),
                             optionalString(map, "outputPath").value_or(QStringLiteral("Same as first input")),
                             std::move(infos), optionalString(map, "paddingColor").value_or(QStringLiteral("blur")));
  // The constructor has just set lastRun to the present moment, so the stored time must be
  // assigned after it. A project without a stored time is refused rather than shown as run just
  // now.
  project.lastRun = requireDateTime(map, "lastRun");
  return project;
}

Json VideoEditorOptions::toJson() const {
  // Starting from array() and object() matters for an empty project: it stores [] and {}, where a
  // default-made Json would be null.
  Json clipList = Json::array();
  for (const ClipModel& clip : clips) clipList.push_back(clip.toJson());
  Json infoMap = Json::object();
  for (const auto& [path, info] : infos) infoMap[path.toStdString()] = info.toJson();

  Json j = Json::object();
  j["id"] = text(id);
  j["clips"] = std::move(clipList);
  j["aspectRatio"] = aspectRatio;
  j["aspectRatioName"] = text(aspectRatioName);
  j["totalDuration"] = millis(totalDuration);
  j["fileName"] = text(fileName);
  j["outputPath"] = text(outputPath);
  j["infos"] = std::move(infoMap);
  j["paddingColor"] = text(paddingColor);
  j["lastRun"] = text(isoUtc(lastRun));
  return j;
}
