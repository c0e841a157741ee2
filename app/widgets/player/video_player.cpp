/*
 * Supplies the base player's defaults: play ends are ignored, and 1920 by 1080 gives about 1.78.
 */
#include "widgets/player/video_player.h"

void VideoPlayer::setPlayEnd(std::optional<PlayerDuration>) {}

double VideoPlayer::aspectRatio() const {
  const QSize s = size();
  if (s.width() <= 0 || s.height() <= 0) return 1.0;
  return double(s.width()) / double(s.height());
}
