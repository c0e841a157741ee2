#pragma once

#include <QString>

// The folders this program makes in the system's temporary folder (pictures convert writes for a
// preview, the fetched installer). Each is named "Tervik-<process stamp>-XXXXXX" (ProcessStamp),
// so what a killed or stopped run could not remove is found and removed by a later start.
namespace TempFolders {

// The QTemporaryDir template of a new folder of this process: "<temp>/Tervik-<stamp>-XXXXXX".
QString pattern();
// Removes the folders in `temp` (the system's temporary folder when empty) that processes which
// no longer run have left; a live program's folders and every other entry stay, and so does
// anything not made by this user for this user alone (another user's folder, a link).
void sweep(const QString& temp = QString());
// Removes this process's folders (at its end, once nothing it started runs any more).
void removeOwn();

}  // namespace TempFolders
