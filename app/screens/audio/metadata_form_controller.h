#pragma once

#include <map>
#include <optional>
#include <set>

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
  // A number field takes an edit while it is a number or on its way to one ("-", "5."), as every
  // number field of the program does; any other edit (a letter typed into "12") is refused, and
  // the field keeps what it held. The record takes the text when it is a whole number text
  // ("^-?\d+(\.\d+)?$"), else the empty text. Answers what the field then holds.
  QString editNumber(Field field, const QString& text);
  // Leaving a number field or the year the user has changed, as every number field of the
  // program does: a number becomes a whole count within OptionBounds::kTagCount ("-5" gives 1), a
  // track or disc number no greater than its total (a total lowered below its number takes the
  // number down with it). A count left without a number is emptied; a year may hold any text (a
  // date). A field the user has not changed keeps the file's tag as it was ("+4", digits of
  // another script). Writes and answers what the field then holds.
  QString leaveNumber(Field field);
  static bool isNumberText(const QString& text);
  static bool isNumberOnTheWay(const QString& text);
  // The total of a track or disc number, and the number of a total.
  static std::optional<Field> totalOf(Field field);
  static std::optional<Field> numberOf(Field total);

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
  // The fields the user has changed.
  std::set<Field> _changed;
  // What each number field shows, where it differs from the record (a minus on its way).
  std::map<Field, QString> _shown;
};
