/*
 * Tests the text of a name alone: blanks only count as empty, and "a..b" is refused too.
 */
#include "utils/plain_file_name.h"

#include <algorithm>

bool isPlainFileName(const QString& name) {
  if (name.trimmed().isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QStringLiteral(".."))) return false;
  return std::none_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}
