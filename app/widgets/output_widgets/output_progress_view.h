#pragma once

#include <optional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "utils/task_helper/statistics.h"

class OutputProgressBar;
class TaskProviderBase;
class TextLabel;

// The running row's live progress: the bar over the activity text (left) and the percentage
// (right). It follows the state holder's progress samples from the moment it is made; before
// the first one it shows the record's last sample, or "Waiting..." and "NA" without one. Only
// this view redraws per sample, never the page.
class OutputProgressView : public QWidget {
  Q_OBJECT

 public:
  OutputProgressView(std::optional<Statistics> lastStats, QString statusMessage, TaskProviderBase* provider,
                     QWidget* parent = nullptr);

  void onSample(const Statistics& sample);

  bool hasSample() const { return _hasSample; }
  QString leftText() const;
  QString rightText() const;
  OutputProgressBar* bar() const { return _bar; }

 private:
  void refresh();

  std::optional<Statistics> _lastStats;
  std::optional<Statistics> _sample;
  bool _hasSample = false;
  QString _statusMessage;
  OutputProgressBar* _bar;
  TextLabel* _left;
  TextLabel* _right;
};
