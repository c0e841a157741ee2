#include "widgets/player/player_factory.h"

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

}  // namespace

std::unique_ptr<VideoPlayer> createVideoPlayer() {
  if (videoMaker()) return videoMaker()();
  return std::make_unique<MpvVideoPlayer>();
}

std::unique_ptr<AudioPlayer> createAudioPlayer() {
  if (audioMaker()) return audioMaker()();
  return std::make_unique<MpvAudioPlayer>();
}

void setVideoMaker(VideoMaker maker) { videoMaker() = std::move(maker); }

void setAudioMaker(AudioMaker maker) { audioMaker() = std::move(maker); }

}  // namespace PlayerFactory
