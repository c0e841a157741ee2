#pragma once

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
// views get WidgetFeedback; tests give the state holder a RecordingFeedback and run it without
// windows.
class Feedback {
 public:
  virtual ~Feedback() = default;

  // `context` is the calling view; without one nothing is shown and the card is inert.
  virtual std::unique_ptr<LoadingCard> showLoading(QWidget* context, const QString& title,
                                                   const QString& subtitle) = 0;
  virtual void showErrorMessage(QWidget* context, const QString& message) = 0;
};

// The UI kit's busy card and toast, over the window of the context.
class WidgetFeedback : public Feedback {
 public:
  std::unique_ptr<LoadingCard> showLoading(QWidget* context, const QString& title,
                                           const QString& subtitle) override;
  void showErrorMessage(QWidget* context, const QString& message) override;
};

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
