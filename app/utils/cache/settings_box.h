#pragma once

#include <functional>
#include <stdexcept>
#include <vector>

#include <QString>
#include <QVariant>

#include "utils/json_read.h"

// A settings file could not be read, or a change of it could not be written.
class SettingsBoxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One box of the key-value store: a JSON object in one file, held in memory. Booleans are JSON
// booleans and texts JSON strings, so the two never mix. Each change rewrites the file through
// a temporary file and a rename, so a crash leaves either the old or the new file, never a part.
class SettingsBox {
 public:
  // Opens the box `name` in `folder` ("<folder>/<name>.json"); a missing file is an empty box.
  // A file that cannot be read or is not a box of booleans and texts fails: it is never
  // replaced by an empty box.
  static SettingsBox open(const QString& folder, const QString& name);

  const QString& filePath() const { return _filePath; }
  QVariant get(const QString& key) const;
  bool contains(const QString& key) const;
  // Writes the changed box to disk, then keeps it; on a failed write nothing changes.
  void put(const QString& key, const QVariant& value);
  void remove(const QString& key);
  std::vector<std::pair<QString, QVariant>> entries() const;

  // Tests: runs after the new contents are written to the temporary file and before it replaces
  // the box file, to stand in for a crash at the worst moment.
  static void setBeforeCommitHookForTesting(std::function<void()> hook);

 private:
  explicit SettingsBox(QString filePath);
  void write(const Json& contents) const;

  QString _filePath;
  Json _values = Json::object();
};
