#pragma once

#include <QString>

#include <QCoro/QCoroTask>

// What became of a request to open or reveal a file: the caller tells the user when it failed.
enum class OsOpenResult {
  done,      // handed to the desktop
  notFound,  // the file is not there (nothing was started)
  failed,    // no launcher or file manager took it
};

// Open a file with the desktop's default application.
QCoro::Task<OsOpenResult> openFileByOS(QString path);
// Reveal a file in the desktop's file manager (org.freedesktop.FileManager1.ShowItems over
// D-Bus); where no file manager answers, the containing folder is opened instead.
QCoro::Task<OsOpenResult> showFileinExplorer(QString path);
