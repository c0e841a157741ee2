#pragma once

#include <cstddef>

#include <QObject>
#include <QString>

// The options of one tool as its views see them: the tool-wide record and every file's own
// record. Each write is announced with the field it changed, so that a view updates the rows
// showing that field in place and builds nothing. What a view is made of (inputs, selection, a
// choice that adds rows) still goes through the state holder's rebuild keys.
class OptionsModel : public QObject {
  Q_OBJECT

 public:
  // A write of several fields at once (a choice that sets others with it, a clear).
  static constexpr qsizetype kAnyField = -1;

  // The name of `member` in changed(): its place in the record.
  template <class Options, class T>
  static qsizetype fieldOf(T Options::*member) {
    static const Options probe{};
    return reinterpret_cast<const char*>(&(probe.*member)) - reinterpret_cast<const char*>(&probe);
  }

  // Announces a write of `field` to the tool-wide record (no file id) or to the file's own.
  void announce(const QString& fileId, qsizetype field = kAnyField) { emit changed(fileId, field); }

 signals:
  // `fileId` empty: the tool-wide options changed; else that file's own.
  void changed(const QString& fileId, qsizetype field);
};
