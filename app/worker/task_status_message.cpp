/*
 * Builds each kind of status message so that the key list and the filled fields agree: a factory
 * names the keys in writing order through the private constructor, then sets the fields those keys
 * stand for.
 */
#include "worker/task_status_message.h"

TaskStatusMessage::TaskStatusMessage(QString id_, OutputStatus status_, QStringList keys)
    : id(std::move(id_)), status(status_), _keys(std::move(keys)) {}

TaskStatusMessage TaskStatusMessage::running(const QString& id) {
  return TaskStatusMessage(id, OutputStatus::running, {idKey, statusKey});
}

TaskStatusMessage TaskStatusMessage::ffmpegSuccess(const QString& id, const QString& outputPath,
                                                   std::optional<MediaInformation> outputInfo, std::int64_t time) {
  // outputInfoKey is listed even when outputInfo is nullopt, so contains() can be true for a key
  // whose field is empty.
  TaskStatusMessage m(id, OutputStatus::success, {idKey, statusKey, outputPathKey, outputInfoKey, timeKey});
  m.outputPath = outputPath;
  m.outputInfo = std::move(outputInfo);
  m.time = time;
  return m;
}

TaskStatusMessage TaskStatusMessage::magickSuccess(const QString& id, std::int64_t time, const QString& outputPath,
                                                   const ImageInfoX& outputImageInfo) {
  TaskStatusMessage m(id, OutputStatus::success, {idKey, timeKey, statusKey, outputPathKey, outputImageInfoKey});
  m.time = time;
  m.outputPath = outputPath;
  m.outputImageInfo = outputImageInfo;
  return m;
}

TaskStatusMessage TaskStatusMessage::failed(const QString& id, std::int64_t time, const QString& reason) {
  TaskStatusMessage m(id, OutputStatus::failed, {idKey, timeKey, statusKey});
  m.time = time;
  // An empty reason adds no key and the list stays at three; a given one goes last, as the fourth.
  if (!reason.isEmpty()) {
    m._keys << reasonKey;
    m.reason = reason;
  }
  return m;
}

TaskStatusMessage TaskStatusMessage::cancelled(const QString& id, std::optional<std::int64_t> time) {
  // No time means no "time" key, unlike a time of 0, which keeps it; timeOrZero() reads both as 0.
  if (!time) return TaskStatusMessage(id, OutputStatus::cancelled, {idKey, statusKey});
  TaskStatusMessage m(id, OutputStatus::cancelled, {idKey, timeKey, statusKey});
  m.time = time;
  return m;
}
