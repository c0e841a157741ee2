#pragma once

#include <cstdint>
#include <optional>

#include <QMetaType>
#include <QString>
#include <QStringList>

#include "models/image_info_x.h"
#include "models/task_enums.h"
#include "utils/task_helper/media_information.h"

// A status message of the task worker: a map whose keys depend on the message. `keys()` gives
// the keys present, in the order the worker writes them; a reader takes the values by key.
class TaskStatusMessage {
 public:
  static constexpr const char* idKey = "id";
  static constexpr const char* statusKey = "status";
  static constexpr const char* timeKey = "time";
  static constexpr const char* outputPathKey = "outputPath";
  static constexpr const char* outputInfoKey = "outputInfo";
  static constexpr const char* outputImageInfoKey = "outputImageInfo";
  static constexpr const char* reasonKey = "reason";

  // "id", "status"
  static TaskStatusMessage running(const QString& id);
  // "id", "status", "outputPath", "outputInfo" (null when the probe gave nothing), "time"
  static TaskStatusMessage ffmpegSuccess(const QString& id, const QString& outputPath,
                                         std::optional<MediaInformation> outputInfo, std::int64_t time);
  // "id", "time", "status", "outputPath", "outputImageInfo"
  static TaskStatusMessage magickSuccess(const QString& id, std::int64_t time, const QString& outputPath,
                                         const ImageInfoX& outputImageInfo);
  // "id", "time", "status", then "reason" when one is given (a short text for the user)
  static TaskStatusMessage failed(const QString& id, std::int64_t time, const QString& reason = QString());
  // From the queue loop: "id", "time", "status"; from the cancel command (no time): "id", "status".
  static TaskStatusMessage cancelled(const QString& id, std::optional<std::int64_t> time);

  TaskStatusMessage() = default;

  const QStringList& keys() const { return _keys; }
  bool contains(const QString& key) const { return _keys.contains(key); }

  QString id;
  OutputStatus status = OutputStatus::running;
  std::optional<std::int64_t> time;  // milliseconds the task took
  std::optional<QString> outputPath;
  std::optional<MediaInformation> outputInfo;
  std::optional<ImageInfoX> outputImageInfo;
  std::optional<QString> reason;  // why a task failed

  // A missing "time" reads as 0.
  std::int64_t timeOrZero() const { return time.value_or(0); }

  bool operator==(const TaskStatusMessage&) const = default;

 private:
  TaskStatusMessage(QString id, OutputStatus status, QStringList keys);

  QStringList _keys;
};

Q_DECLARE_METATYPE(TaskStatusMessage)
