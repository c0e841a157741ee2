#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "models/audio_metadata_options.h"

// What the metadata form does to the record it edits, without widgets: the rows it shows,
// each edit written at once into the record (the same record, never a copy), the number
// fields' rule, and the artwork choices. A file whose container cannot carry a picture is
// refused artwork with a message instead of the picker.
class MetadataFormController {
 public:
  enum class Field {
    title,
    artist,
    album,
    albumArtist,
    genre,
    year,
    track,
    totalTrackNo,
    tpaDiskNo,
    tpaTotalDisks,
    tcm,
    comment
  };
  // One row of the form: a text field, or a pair of number fields ("of" between them).
  struct Row {
    QString label;
    Field first;
    std::optional<Field> second;
    int maxLines = 1;
  };

  // `record` must outlive the controller. `inputPath` is the file the record belongs to (empty:
  // artwork is not checked against a container).
  MetadataFormController(AudioMetadataOptions& record, bool albumFieldsOnly, QString inputPath = {});

  AudioMetadataOptions& record() const { return _record; }
  bool albumFieldsOnly() const { return _albumFieldsOnly; }

  // The rows in their order; Title, Artist, Track No and Disk No are left out with
  // albumFieldsOnly.
  QList<Row> rows() const;
  static bool isNumberField(Field field);

  std::optional<QString> value(Field field) const;
  // A text field's whole text goes into the record (an emptied field holds an empty text).
  void setText(Field field, const QString& text);
  // A number field keeps an edit only when the whole text is a number ("^-?\d+(\.\d+)?$");
  // any other text empties it. Writes and answers what the field then holds.
  QString editNumber(Field field, const QString& text);
  // Leaving a number field: a number it holds becomes a whole count within
  // OptionBounds::kTagCount (an empty field stays empty). Writes and answers what it then holds.
  QString leaveNumber(Field field);
  static bool isNumberText(const QString& text);

  // Whether the file can take a picture, and the message when it cannot.
  bool canChangeArtwork() const;
  QString artworkRefusedText() const;
  // A picked picture replaces the current one (or the removal mark).
  void setArtwork(const QString& path);
  // The picture is to be dropped.
  void removeArtwork();
  // The picture the preview shows: the artwork path, unless there is none or it is the mark.
  std::optional<QString> previewPath() const;

 private:
  std::optional<QString>& slot(Field field) const;

  AudioMetadataOptions& _record;
  bool _albumFieldsOnly;
  QString _inputPath;
};
