#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include "models/clip_model.h"
#include "utils/json_read.h"
#include "utils/task_helper/media_information.h"

// A project of the clip-based video editor: its clips, frame shape, fill and the probed
// information of each source file. Stored as JSON in the projects table and carried by the task
// record of its export. Two projects are equal when their ids are.
class VideoEditorOptions {
 public:
  // Source path -> probed information, in insertion order.
  using Infos = nlohmann::ordered_map<QString, MediaInformation>;

  // `lastRun` is set to now (local time).
  VideoEditorOptions(QString id, std::vector<ClipModel> clips, double aspectRatio, QString aspectRatioName,
                     std::chrono::microseconds totalDuration, QString fileName, QString outputPath, Infos infos,
                     QString paddingColor);

  // "id" and "lastRun" required; every other key falls back to its default when missing or null.
  static VideoEditorOptions fromJson(const Json& map);
  Json toJson() const;

  QString id;
  QDateTime lastRun;
  std::vector<ClipModel> clips;
  double aspectRatio = 1.0;  // width / height of the output frame
  QString aspectRatioName;   // e.g. "1:1"
  std::chrono::microseconds totalDuration{0};
  QString fileName;
  QString outputPath;  // a folder, or "Same as first input"
  Infos infos;
  QString paddingColor;  // "blur" or a colour as hex text

  bool operator==(const VideoEditorOptions& other) const { return id == other.id; }
};

inline std::size_t qHash(const VideoEditorOptions& options, std::size_t seed = 0) { return qHash(options.id, seed); }
