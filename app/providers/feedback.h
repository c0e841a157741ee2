#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

class QWidget;

// One open loading card. It is closed through this handle only, so closing it can never close
// a toast or a dialog that happens to lie above it.
class LoadingCard {
 public:
  virtual ~LoadingCard() = default;
  // Closes the card once; later calls do nothing.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
};

// What the state holder shows the user while it works: the busy card and the red toasts. The
// views get the UI kit's WidgetFeedback (widgets/widget_feedback.h); tests give the state holder
// a RecordingFeedback and run it without windows.
class Feedback {
 public:
  virtual ~Feedback() = default;

  // `context` is the calling view; without one nothing is shown and the card is inert.
  virtual std::unique_ptr<LoadingCard> showLoading(QWidget* context, const QString& title,
                                                   const QString& subtitle) = 0;
  virtual void showErrorMessage(QWidget* context, const QString& message) = 0;
};

// The feedback of a state holder that is given none. The UI kit lies above the state holder, so
// it hands its own over when it is installed (installUiKit); before that there is none and
// asking for it is a programming error (std::logic_error).
using FeedbackFactory = std::function<std::shared_ptr<Feedback>()>;
void setDefaultFeedbackFactory(FeedbackFactory factory);
std::shared_ptr<Feedback> makeDefaultFeedback();

// Keeps what would have been shown, in order, as lines of the log:
//   "loading:<title>|<subtitle>", "closed:<title>", "toast:<message>".
class RecordingFeedback : public Feedback {
 public:
  struct Card {
    QString title;
    QString subtitle;
    bool open = true;
    qint64 shownAtMs = 0;   // monotonic clock
    qint64 closedAtMs = -1;
  };

  std::unique_ptr<LoadingCard> showLoading(QWidget* context, const QString& title,
                                           const QString& subtitle) override;
  void showErrorMessage(QWidget* context, const QString& message) override;

  const QStringList& log() const { return _log; }
  QStringList toasts() const;
  const std::vector<std::shared_ptr<Card>>& cards() const { return _cards; }
  int openCards() const;
  void clear();

 private:
  friend class RecordedCard;
  QStringList _log;
  std::vector<std::shared_ptr<Card>> _cards;
};
