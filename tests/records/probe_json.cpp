#include "records/probe_json.h"

#include <QByteArray>
#include <QStringList>

#include "support/media_fixtures.h"

namespace records_test {

Json probeJson(const QString& path) {
  const QByteArray out = fixtures::toolOutput(
      QStringLiteral("ffprobe"),
      {"-v", "quiet", "-print_format", "json", "-show_format", "-show_streams", "-show_chapters", path});
  if (out.isEmpty()) return Json();
  return Json::parse(out.constBegin(), out.constEnd());
}

std::vector<std::string> keysOf(const Json& map) {
  std::vector<std::string> keys;
  for (const auto& item : map.items()) keys.push_back(item.key());
  return keys;
}

}  // namespace records_test
