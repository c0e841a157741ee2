#pragma once

#include <QNetworkAccessManager>

namespace test_support {

// A network access manager that counts the requests made through it (counted as the request is
// made, before anything reaches the network) and the replies that have ended. What a program
// posts through it is known at once: no wait for a server to receive what may never come.
class CountingNetworkAccess : public QNetworkAccessManager {
 public:
  explicit CountingNetworkAccess(QObject* parent = nullptr);

  int requestsMade() const { return _made; }
  int repliesEnded() const { return _ended; }

 protected:
  QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

 private:
  int _made = 0;
  int _ended = 0;
};

}  // namespace test_support
