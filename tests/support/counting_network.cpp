/*
 * Counts requests on their way into Qt's network stack and replies once the manager reports them
 * finished, so that a test can compare the two numbers.
 */
#include "support/counting_network.h"

#include <QNetworkReply>

namespace test_support {

CountingNetworkAccess::CountingNetworkAccess(QObject* parent) : QNetworkAccessManager(parent) {
  connect(this, &QNetworkAccessManager::finished, this, [this] { ++_ended; });
}

QNetworkReply* CountingNetworkAccess::createRequest(Operation op, const QNetworkRequest& request,
                                                    QIODevice* outgoingData) {
  ++_made;
  return QNetworkAccessManager::createRequest(op, request, outgoingData);
}

}  // namespace test_support
