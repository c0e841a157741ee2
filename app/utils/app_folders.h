#pragma once

#include <QString>

// Where Tervik keeps what it keeps: the one rule for its folder, which the state holder, the
// worker's process runner, the stores and the host all follow.
namespace AppFolders {

// The folder of every application's data: ~/.local/share, or $XDG_DATA_HOME when that is set.
QString supportDir();
// "<supportDir>/Tervik".
QString appDirIn(const QString& supportDir);
// "<supportDir()>/Tervik".
QString appDir();
// "<appDir>/thumbnails": pictures of outputs and inputs, and the waveform cache.
QString thumbnailsDirIn(const QString& appDir);
// "<appDir()>/data": the settings, the history, and the lock that keeps one running copy to it.
QString dataDir();

// Whether `path` is a folder only this user reaches: a folder itself (not a link to one), owned by
// the effective user, with no rights for the group or others, and writable (not read-only mounted).
bool isPrivateFolder(const QString& path);
// Makes `path` (mode 0700, with its missing parents) unless it is there; true when it then is a
// private folder. An existing folder is never changed: one that is not private is refused.
bool makePrivateFolder(const QString& path);
// The folder where running copies of Tervik meet (the socket a later launch hands its files over
// on, the output names being written): the session's runtime folder ($XDG_RUNTIME_DIR) when it is
// a private folder, else "<cache>/Tervik/run" (~/.cache, or $XDG_CACHE_HOME), made private. Never a
// shared folder such as /tmp: another user could plant links or listen there. Empty (logged) when
// neither can be had.
QString privateRuntimeDir();

}  // namespace AppFolders
