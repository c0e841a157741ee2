/*
 * Provides the process's default feedback through an installable factory, and a recording version
 * that shows nothing. The recorder writes each event as a prefixed line in one log and keeps a
 * shared record per loading card, which the card's handle updates on closing; the queries read
 * that log and those records.
 */
#include "providers/feedback.h"

#include <stdexcept>
#include <utility>

#include <QElapsedTimer>

namespace {

FeedbackFactory& defaultFactory() {
  static FeedbackFactory factory;
  return factory;
}

// The clock starts at the first call, so the values are only meaningful compared with each other,
// and a change of the system time does not move them.
qint64 monotonicMs() {
  static QElapsedTimer clock = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }();
  return clock.elapsed();
}

}  // namespace

void setDefaultFeedbackFactory(FeedbackFactory factory) { defaultFactory() = std::move(factory); }

std::shared_ptr<Feedback> makeDefaultFeedback() {
  if (!defaultFactory()) throw std::logic_error("No default feedback: the UI kit was not installed");
  return defaultFactory()();
}

// The recording fake's card writes into the log it came from, as long as that log exists.
class RecordedCard : public LoadingCard {
 public:
  RecordedCard(RecordingFeedback* owner, std::shared_ptr<RecordingFeedback::Card> card)
      : _owner(owner), _card(std::move(card)) {}

  void close() override {
    // Closing twice has no further effect: the first closing time stays and the log gets a single
    // "closed:" line.
    if (!_card->open) return;
    _card->open = false;
    _card->closedAtMs = monotonicMs();
    if (_owner) _owner->_log << QStringLiteral("closed:") + _card->title;
  }
  bool isOpen() const override { return _card->open; }

 private:
  RecordingFeedback* _owner;
  std::shared_ptr<RecordingFeedback::Card> _card;
};

std::unique_ptr<LoadingCard> RecordingFeedback::showLoading(QWidget*, const QString& title,
                                                            const QString& subtitle) {
  auto card = std::make_shared<Card>();
  card->title = title;
  card->subtitle = subtitle;
  card->shownAtMs = monotonicMs();
  // The list takes its own reference before the handle receives the other, so openCards sees the
  // handle's close through the shared record.
  _cards.push_back(card);
  _log << QStringLiteral("loading:") + title + QLatin1Char('|') + subtitle;
  return std::make_unique<RecordedCard>(this, std::move(card));
}

void RecordingFeedback::showErrorMessage(QWidget*, const QString& message) {
  _log << QStringLiteral("toast:") + message;
}

QStringList RecordingFeedback::toasts() const {
  QStringList out;
  for (const QString& line : _log) {
    // The prefix has 6 characters, so "toast:Disk full" gives "Disk full"; the two must change
    // together.
    if (line.startsWith(QLatin1String("toast:"))) out << line.mid(6);
  }
  return out;
}

int RecordingFeedback::openCards() const {
  int open = 0;
  for (const auto& card : _cards) open += card->open ? 1 : 0;
  return open;
}

// A card still open keeps its record through its handle but is no longer counted; closing it later
// adds a "closed:" line to the emptied log.
void RecordingFeedback::clear() {
  _log.clear();
  _cards.clear();
}
