#pragma once

#include <functional>
#include <memory>

class AudioPlayer;
class VideoPlayer;

// Where the viewers and editors get their players. The program uses libmpv; tests put in fakes
// or libmpv without outputs.
namespace PlayerFactory {

using VideoMaker = std::function<std::unique_ptr<VideoPlayer>()>;
using AudioMaker = std::function<std::unique_ptr<AudioPlayer>()>;

std::unique_ptr<VideoPlayer> createVideoPlayer();
std::unique_ptr<AudioPlayer> createAudioPlayer();

// An empty function restores the libmpv players.
void setVideoMaker(VideoMaker maker);
void setAudioMaker(AudioMaker maker);

}  // namespace PlayerFactory
