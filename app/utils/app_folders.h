#pragma once

#include <QString>

// Where Tervik keeps what it keeps: the one rule for its folder, which the state holder, the
// worker's process runner and the stores all follow.
namespace AppFolders {

// The folder of every application's data: ~/.local/share, or $XDG_DATA_HOME when that is set.
QString supportDir();
// "<supportDir>/Tervik".
QString appDirIn(const QString& supportDir);
// "<supportDir()>/Tervik".
QString appDir();
// "<appDir>/thumbnails": pictures of outputs and inputs, and the waveform cache.
QString thumbnailsDirIn(const QString& appDir);

}  // namespace AppFolders
