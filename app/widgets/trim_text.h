#pragma once

#include <chrono>
#include <optional>

#include <QWidget>

// The trim range of an options record: a cut icon, "start - end", an arrow and the trimmed
// length, in the small secondary style. Nothing at all (no size) while the start is unset.
class TrimText : public QWidget {
  Q_OBJECT

 public:
  // Any options record with the trim fields `start` and `end`.
  template <typename TrimOptions>
  explicit TrimText(const TrimOptions& trimOptions, QWidget* parent = nullptr)
      : TrimText(trimOptions.start, trimOptions.end, parent) {}
  TrimText(std::optional<std::chrono::microseconds> start, std::optional<std::chrono::microseconds> end,
           QWidget* parent = nullptr);

  // "00:05 - 01:20" as the trim editors show them (TrimTimes); empty while the start is unset.
  static QString rangeText(std::optional<std::chrono::microseconds> start,
                           std::optional<std::chrono::microseconds> end);
  // The trimmed length as the trim editors show it (TrimTimes), "01:15".
  static QString lengthText(std::optional<std::chrono::microseconds> start,
                            std::optional<std::chrono::microseconds> end);

  bool isEmpty() const { return _empty; }

 private:
  bool _empty;
};
