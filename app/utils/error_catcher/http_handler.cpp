/*
 * Turns a report into one JSON object and posts it to the web service. The calling thread's
 * catcher is asked for its flag first, before the body is built. The outcome of the post is
 * awaited but not passed on: the answer is true either way.
 */
#include "utils/error_catcher/http_handler.h"

#include <string>

#include <QNetworkAccessManager>

#include "utils/error_catcher/error_catcher.h"
#include "utils/error_catcher/web_service.h"

namespace {

// Every value as text: a number 14 is posted as "14", a text as itself, null as "null".
Json textValues(const Json& map) {
  Json out = Json::object();
  // Facts that are not a map become an empty map, so the body keeps both fact keys.
  if (!map.is_object()) return out;
  for (const auto& [key, value] : map.items()) {
    out[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return out;
}

}  // namespace

HttpHandler::HttpHandler(QNetworkAccessManager* client) : _client(client) {}

Json HttpHandler::body(const Report& report) {
  Json map = Json::object();
  map["deviceInfo"] = textValues(report.deviceParameters);
  map["appInfo"] = textValues(report.applicationParameters);
  map["report"] = (report.error + QStringLiteral("\n\n") + report.stackTrace).toStdString();
  map["type"] = report.type.toStdString();
  map["platform"] = "linux";
  return map;
}

QCoro::Task<bool> HttpHandler::handle(Report report) {
  if (!ErrorCatcher::instance().sendReport()) co_return true;
  try {
    // dump() throws on text that is not valid UTF-8, so it has to stay inside the try.
    const std::string text = body(report).dump();
    QCoro::Task<bool> post =
        WebService::postJson(_client.data(), QStringLiteral("/api/reports/submit"), QByteArray::fromStdString(text));
    co_await post;
  } catch (...) {
    // Reporting never raises errors of its own.
  }
  co_return true;
}
