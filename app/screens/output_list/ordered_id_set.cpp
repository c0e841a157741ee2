/*
 * Pairs a list for the order with a hash set for quick lookups; each change updates both together.
 */
#include "screens/output_list/ordered_id_set.h"

bool OrderedIdSet::insert(const QString& id) {
  if (_index.contains(id)) return false;
  _index.insert(id);
  _ids.append(id);
  return true;
}

bool OrderedIdSet::remove(const QString& id) {
  if (!_index.remove(id)) return false;
  _ids.removeOne(id);
  return true;
}

void OrderedIdSet::clear() {
  _ids.clear();
  _index.clear();
}
