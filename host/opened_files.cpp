/*
 * Works on the text of the arguments alone: empty ones are dropped, order and duplicates are kept,
 * and no path is checked for existence.
 */
#include "host/opened_files.h"

#include <QDir>

QStringList openedFilesFromArguments(const QStringList& arguments) {
  QStringList paths;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments.at(i);
    if (argument.isEmpty()) {
      continue;
    }
    paths << (QDir::isAbsolutePath(argument) ? argument : QDir::current().absoluteFilePath(argument));
  }
  return paths;
}
