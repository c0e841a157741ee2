#pragma once

#include <QStringList>

// The files the program was started with: every argument after the program's name (the desktop
// entry passes them as %F), relative ones made absolute against the current folder.
QStringList openedFilesFromArguments(const QStringList& arguments);
