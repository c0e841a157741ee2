#include "models/media_kind.h"

#include "utils/task_helper/media_information.h"

namespace MediaKind {

bool isRealVideo(const VideoStream& stream) { return stream.width > 0 && stream.height > 0 && !stream.attachedPicture; }

bool isUsableAudio(const AudioStream& stream) {
  return stream.sample_rate.toLongLong() > 0 && stream.channels.value_or(0) > 0;
}

std::optional<InputKind> of(const MediaInformation& info) {
  if (const std::optional<QString>& duration = info.fileFormatInfo.duration) {
    bool number = false;
    const double seconds = duration->toDouble(&number);
    if (!number || !(seconds > 0)) return std::nullopt;
  }
  for (const auto& [key, stream] : info.videoStreams) {
    if (isRealVideo(stream)) return InputKind::video;
  }
  for (const auto& [key, stream] : info.audioStreams) {
    if (isUsableAudio(stream)) return InputKind::audio;
  }
  return std::nullopt;
}

}  // namespace MediaKind
