#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

// The pictures in Tervik's thumbnails folder, from their names to their prune: the pictures of
// outputs (named by task id) and of inputs (named by the file's identity), each put in place
// whole, and removed at start once nothing names them.
namespace Thumbnails {

// The thumbnails folder: the process runner's once it is initialised, else by the same rule.
QString folder();
// "<folder>/<removeCharacters(base name)>_<id>.jpg": the picture of an output; the id keeps
// same-named files of different folders apart.
QString outputPicturePath(const QString& filePath, const QString& id);
// "<folder>/<cleaned base name>_<key>.jpg" for a picture of an input file, the key made from the
// file's absolute path, size and modification time and `what` (which picture): the same
// unchanged file always gets the same name, a changed file a new one.
QString inputPicturePath(const QString& filePath, const QString& what);

// The passing name a picture is written under, so that a picture that exists is a finished one
// (a run ended half-way leaves only the passing name, which the prune removes).
QString passingNameOf(const QString& picture);
// Puts the picture written under `part` in place; false (the part removed) when none was written.
bool putInPlace(const QString& part, const QString& picture);

// Adds the name of every picture that `text` (a stored record's JSON) names to `names`.
void addNamesIn(const QString& text, QSet<QString>& names);

// The moment a prune begins, as the file system's clock may show it.
QDateTime pruneBegins();
// Removes the pictures that `named` does not name, save those made since `began`.
void removeUnnamed(const QSet<QString>& named, const QDateTime& began);

}  // namespace Thumbnails
