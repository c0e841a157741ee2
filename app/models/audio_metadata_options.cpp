#include "models/audio_metadata_options.h"

using namespace json_read;

AudioMetadataOptions AudioMetadataOptions::fromJson(const Json& map) {
  requireObjectValue(map, "AudioMetadataOptions");
  AudioMetadataOptions o;
  o.artworkPath = optionalString(map, "artworkPath");
  o.title = optionalString(map, "title");
  o.artist = optionalString(map, "artist");
  o.album = optionalString(map, "album");
  o.albumArtist = optionalString(map, "albumArtist");
  o.genre = optionalString(map, "genre");
  o.year = optionalString(map, "year");
  o.track = optionalString(map, "track");
  o.totalTrackNo = optionalString(map, "totalTrackNo");
  o.tpaDiskNo = optionalString(map, "tpaDiskNo");
  o.tpaTotalDisks = optionalString(map, "tpaTotalDisks");
  o.tcm = optionalString(map, "tcm");
  o.comment = optionalString(map, "comment");
  return o;
}

Json AudioMetadataOptions::toJson() const {
  Json j = Json::object();
  j["artworkPath"] = orNull(artworkPath);
  j["title"] = orNull(title);
  j["artist"] = orNull(artist);
  j["album"] = orNull(album);
  j["albumArtist"] = orNull(albumArtist);
  j["genre"] = orNull(genre);
  j["year"] = orNull(year);
  j["track"] = orNull(track);
  j["totalTrackNo"] = orNull(totalTrackNo);
  j["tpaDiskNo"] = orNull(tpaDiskNo);
  j["tpaTotalDisks"] = orNull(tpaTotalDisks);
  j["tcm"] = orNull(tcm);
  j["comment"] = orNull(comment);
  return j;
}

std::vector<std::pair<QString, QString>> AudioMetadataOptions::allProps() const {
  std::vector<std::pair<QString, QString>> props;
  const auto add = [&props](const char* name, const std::optional<QString>& value) {
    if (value) props.emplace_back(QString::fromLatin1(name), *value);
  };
  add("title", title);
  add("artist", artist);
  add("album", album);
  add("album_artist", albumArtist);
  add("genre", genre);
  add("year", year);
  add("TCM", tcm);
  add("comment", comment);
  if (track && totalTrackNo) props.emplace_back(QStringLiteral("track"), *track + QLatin1Char('/') + *totalTrackNo);
  if (tpaDiskNo && tpaTotalDisks) {
    props.emplace_back(QStringLiteral("TPA"), *tpaDiskNo + QLatin1Char('/') + *tpaTotalDisks);
  }
  return props;
}
