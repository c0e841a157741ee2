#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "utils/json_read.h"

class MediaInformation;

// The tags the metadata tool writes into an audio file. `artworkPath` is the picture to embed
// as cover; the text "removed" asks for the file's cover to be dropped.
struct AudioMetadataOptions {
  std::optional<QString> artworkPath;
  std::optional<QString> title;
  std::optional<QString> artist;
  std::optional<QString> album;
  std::optional<QString> albumArtist;
  std::optional<QString> genre;
  std::optional<QString> year;
  std::optional<QString> track;  // track number
  std::optional<QString> totalTrackNo;  // number of tracks
  std::optional<QString> tpaDiskNo;  // disc number
  std::optional<QString> tpaTotalDisks;  // number of discs
  std::optional<QString> tcm;  // composers
  std::optional<QString> comment;

  // Throws json_read::JsonReadError naming the key when a present key has another type.
  static AudioMetadataOptions fromJson(const Json& map);
  // The tags of a probed audio file by their standard names (older custom names as fallback);
  // the title is the file's base name only when the file has none.
  static AudioMetadataOptions fromProbe(const MediaInformation& info, const QString& path);
  Json toJson() const;
  // The tags to write, in order, as (tag name, value) pairs under their standard names
  // ("date", "composer", "disc"); each becomes
  // "-metadata" "<name>=<value>". An empty text counts as present. The track and the disc are
  // written with their total ("3/12") when it is set, alone ("3") when it is not.
  std::vector<std::pair<QString, QString>> allProps() const;

  bool operator==(const AudioMetadataOptions&) const = default;
};
