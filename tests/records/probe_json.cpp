#include "records/probe_json.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace records_test {

Json probeJson(const QString& path) {
  QProcess probe;
  probe.start(QStringLiteral("ffprobe"), {"-v", "quiet", "-print_format", "json", "-show_format", "-show_streams",
                                          "-show_chapters", path});
  if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
    ADD_FAILURE() << "ffprobe failed on " << path.toStdString();
    return Json();
  }
  const QByteArray out = probe.readAllStandardOutput();
  return Json::parse(out.constBegin(), out.constEnd());
}

std::vector<std::string> keysOf(const Json& map) {
  std::vector<std::string> keys;
  for (const auto& item : map.items()) keys.push_back(item.key());
  return keys;
}

}  // namespace records_test
