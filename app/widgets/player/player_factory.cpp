#include "widgets/player/player_factory.h"

#include <QOpenGLContext>

#include "widgets/player/mpv_audio_player.h"
#include "widgets/player/mpv_video_player.h"

namespace PlayerFactory {

namespace {

VideoMaker& videoMaker() {
  static VideoMaker maker;
  return maker;
}

AudioMaker& audioMaker() {
  static AudioMaker maker;
  return maker;
}

// Pictures are drawn through OpenGL; a platform without it (offscreen, no display) decodes and
// drops them instead of failing in the window's flush.
bool platformDrawsVideo() {
  static const bool draws = [] {
    QOpenGLContext context;
    return context.create();
  }();
  return draws;
}

}  // namespace

std::unique_ptr<VideoPlayer> createVideoPlayer() {
  if (videoMaker()) return videoMaker()();
  MpvVideoPlayer::Options options;
  options.videoOutput = platformDrawsVideo();
  return std::make_unique<MpvVideoPlayer>(options);
}

std::unique_ptr<AudioPlayer> createAudioPlayer() {
  if (audioMaker()) return audioMaker()();
  return std::make_unique<MpvAudioPlayer>();
}

void setVideoMaker(VideoMaker maker) { videoMaker() = std::move(maker); }

void setAudioMaker(AudioMaker maker) { audioMaker() = std::move(maker); }

}  // namespace PlayerFactory
