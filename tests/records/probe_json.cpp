/*
 * Gets a media file's probe report from the shared fixtures and collects a JSON map's keys in
 * iteration order.
 */
#include "records/probe_json.h"

#include "support/media_probe.h"

namespace records_test {

Json probeJson(const QString& path) { return fixtures::probeReport(path); }

std::vector<std::string> keysOf(const Json& map) {
  std::vector<std::string> keys;
  for (const auto& item : map.items()) keys.push_back(item.key());
  return keys;
}

}  // namespace records_test
