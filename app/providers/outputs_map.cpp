/*
 * Keeps task records in a list in insertion order and finds them by a linear search on their id,
 * which insert() holds unique.
 */
#include "providers/outputs_map.h"

#include <utility>

qsizetype OutputsMap::indexOf(const QString& id) const {
  for (qsizetype i = 0; i < _records.size(); ++i) {
    if (_records[i]->id == id) return i;
  }
  return -1;
}

bool OutputsMap::contains(const QString& id) const { return indexOf(id) >= 0; }

std::shared_ptr<OutputFile> OutputsMap::value(const QString& id) const {
  const qsizetype index = indexOf(id);
  return index < 0 ? nullptr : _records[index];
}

void OutputsMap::insert(std::shared_ptr<OutputFile> record) {
  // Null is dropped here because the lookups dereference each entry untested.
  if (!record) return;
  const qsizetype index = indexOf(record->id);
  if (index >= 0) {
    // Replacing in place keeps the record's position in the list.
    _records[index] = std::move(record);
  } else {
    _records.append(std::move(record));
  }
}

bool OutputsMap::remove(const QString& id) {
  const qsizetype index = indexOf(id);
  if (index < 0) return false;
  _records.removeAt(index);
  return true;
}

QStringList OutputsMap::keys() const {
  QStringList ids;
  for (const auto& record : _records) ids << record->id;
  return ids;
}
