#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// A set of output ids that remembers the order they were added in.
class OrderedIdSet {
 public:
  bool contains(const QString& id) const { return _index.contains(id); }
  // Whether the id was new.
  bool insert(const QString& id);
  bool remove(const QString& id);
  void clear();
  bool isEmpty() const { return _ids.isEmpty(); }
  int size() const { return static_cast<int>(_ids.size()); }
  const QStringList& values() const { return _ids; }

 private:
  QStringList _ids;
  QSet<QString> _index;
};
