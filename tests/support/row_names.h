#pragma once

#include <string>
#include <vector>

#include <QStringList>

namespace test_support {

// The keys of a table as the values of a parameterised test, one ctest entry per row. A
// std::string, unlike a QString, prints as itself, so the entry is named by its row
// (Suite.Test/"16:9").
inline std::vector<std::string> rowKeys(const QStringList& keys) {
  std::vector<std::string> rows;
  for (const QString& key : keys) rows.push_back(key.toStdString());
  return rows;
}

}  // namespace test_support
