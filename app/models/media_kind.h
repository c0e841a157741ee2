#pragma once

#include <optional>

#include "models/tool_catalogue.h"

class MediaInformation;
struct AudioStream;
struct VideoStream;

// What a probed file is to the tools, from its streams rather than its name: phones, cameras and
// downloads put sound alone in video containers (Opus in .webm, AAC in .mp4) and covers in
// audio files (an MP3's picture is a video stream to ffprobe).
namespace MediaKind {

// A picture that moves: a video stream with a size that is not an attached picture.
bool isRealVideo(const VideoStream& stream);
// Sound the tools can use: a sample rate and channels.
bool isUsableAudio(const AudioStream& stream);

// Whether the file is a still or animated picture: read by one of ffmpeg's picture readers, or
// an ISO box file (AVIF, HEIF) without a length; never with sound.
bool isPicture(const MediaInformation& info);

// Image when the file is a picture with a size; video when it has a real video stream, audio
// when it has usable sound and no real video stream; nothing when it has neither, or a length
// that is not above 0 (ffprobe names a format after the extension alone when it cannot tell,
// and reports no streams then).
std::optional<InputKind> of(const MediaInformation& info);

}  // namespace MediaKind
