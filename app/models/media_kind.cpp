#include "models/media_kind.h"

#include <QStringList>

#include "utils/task_helper/media_information.h"

namespace MediaKind {

bool isRealVideo(const VideoStream& stream) { return stream.width > 0 && stream.height > 0 && !stream.attachedPicture; }

bool isUsableAudio(const AudioStream& stream) {
  return stream.sample_rate.toLongLong() > 0 && stream.channels.value_or(0) > 0;
}

bool isPicture(const MediaInformation& info) {
  if (info.hasAudio()) return false;
  const QString& format = info.fileFormatInfo.format_name;
  // ffmpeg's picture readers: "png_pipe", "jpeg_pipe", "psd_pipe" ..., "image2" (by the name),
  // icons, GIF and animated PNG.
  static const QStringList kPictureFormats{QStringLiteral("image2"), QStringLiteral("ico"), QStringLiteral("gif"),
                                           QStringLiteral("apng")};
  if (format.endsWith(QLatin1String("_pipe")) || kPictureFormats.contains(format)) return true;
  // AVIF and HEIF pictures are ISO boxes as MP4 is, with a frame and no length.
  return format.startsWith(QLatin1String("mov,mp4")) && !info.fileFormatInfo.duration && !info.videoStreams.empty();
}

std::optional<InputKind> of(const MediaInformation& info) {
  if (isPicture(info)) {
    for (const auto& [key, stream] : info.videoStreams) {
      if (isRealVideo(stream)) return InputKind::image;
    }
    return std::nullopt;
  }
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
