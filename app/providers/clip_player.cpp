/*
 * Supplies the shared parts of ClipPlayer and keeps the process-wide maker that create() calls for
 * each new player.
 */
#include "providers/clip_player.h"

#include <stdexcept>
#include <utility>

double ClipPlayer::aspectRatio() const {
  const QSizeF size = videoSize();
  // Guards the division: 1920 by 1080 gives about 1.78, an unknown 0 by 0 gives 1.
  if (size.width() <= 0 || size.height() <= 0) return 1.0;
  return size.width() / size.height();
}

void ClipPlayer::setPlayEnd(std::optional<Duration>) {}

namespace ClipPlayerFactory {

namespace {

Maker& registered() {
  static Maker maker;
  return maker;
}

}  // namespace

void setMaker(Maker maker) { registered() = std::move(maker); }

bool isAvailable() { return static_cast<bool>(registered()); }

std::unique_ptr<ClipPlayer> create() {
  if (!registered()) throw std::runtime_error("No video player is available to the editor");
  return registered()();
}

}  // namespace ClipPlayerFactory
