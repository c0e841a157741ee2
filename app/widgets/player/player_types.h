#pragma once

#include <chrono>
#include <stdexcept>

#include <QList>
#include <QMap>
#include <QString>

// Times of the players: microseconds, as the duration helpers take them.
using PlayerDuration = std::chrono::microseconds;

// One stream of the open media as the player lists it: its number among the streams of its
// kind (0, 1, ...) and its metadata ("language" when the file names one).
struct PlayerStream {
  int index = 0;
  QMap<QString, QString> metadata;

  bool operator==(const PlayerStream&) const = default;
};

struct PlayerMediaInfo {
  QList<PlayerStream> audioStreams;
  QList<PlayerStream> subtitleStreams;
};

// A stretch of the media that is read ahead and ready to play.
struct BufferedRange {
  PlayerDuration start{0};
  PlayerDuration end{0};

  bool operator==(const BufferedRange&) const = default;
};

// A player could not open its media or was closed while an operation waited. The text is meant
// for the user.
class PlayerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
