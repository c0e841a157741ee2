#pragma once

#include <QPointer>

#include "utils/error_catcher/error_handler.h"

class QNetworkAccessManager;

// Posts each report as JSON to the web service's "/api/reports/submit", while the catcher of the
// calling thread allows it. Every failure of the post is swallowed.
class HttpHandler : public ErrorHandler {
 public:
  // `client` belongs to the caller and lives on the thread that reports; the handler only uses it.
  explicit HttpHandler(QNetworkAccessManager* client);

  QCoro::Task<bool> handle(Report report) override;

  // The JSON body posted for `report` ("deviceInfo", "appInfo", "report", "type", "platform").
  static Json body(const Report& report);

 private:
  QPointer<QNetworkAccessManager> _client;
};
