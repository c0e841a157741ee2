#pragma once

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

#include "models/output_file.h"

// The task records of this run by task id, in the order they were added. The records are
// shared with the views that show them; a view keeps its record alive, never the map.
class OutputsMap {
 public:
  using const_iterator = QList<std::shared_ptr<OutputFile>>::const_iterator;

  bool contains(const QString& id) const;
  // nullptr when there is no record under `id`.
  std::shared_ptr<OutputFile> value(const QString& id) const;
  // A record with an id already present takes that entry's place.
  void insert(std::shared_ptr<OutputFile> record);
  // Whether a record was removed.
  bool remove(const QString& id);
  void clear() { _records.clear(); }

  int size() const { return static_cast<int>(_records.size()); }
  bool isEmpty() const { return _records.isEmpty(); }
  QStringList keys() const;
  const QList<std::shared_ptr<OutputFile>>& values() const { return _records; }

  const_iterator begin() const { return _records.cbegin(); }
  const_iterator end() const { return _records.cend(); }

 private:
  qsizetype indexOf(const QString& id) const;

  QList<std::shared_ptr<OutputFile>> _records;
};
