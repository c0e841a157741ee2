#pragma once

#include <QString>

#include <QCoro/QCoroTask>

// Open a file with the desktop's default application.
QCoro::Task<void> openFileByOS(QString path);
// Reveal a file in the desktop's file manager (org.freedesktop.FileManager1.ShowItems over
// D-Bus); where no file manager answers, the containing folder is opened instead.
QCoro::Task<void> showFileinExplorer(QString path);
