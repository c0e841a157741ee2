/*
 * Shows a running task's statistics as a bar with two labels under it. The constructor draws the
 * first state from the record's last sample; after that each statsStream signal reaches onSample,
 * which stores the sample, moves the bar and rewrites both labels.
 */
#include "widgets/output_widgets/output_progress_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "providers/task_base.h"
#include "widgets/output_widgets/output_list_tile.h"
#include "widgets/output_widgets/output_progress_bar.h"
#include "widgets/text_label.h"

namespace {

const TextStyle kTextStyle{11, 400, 0, std::nullopt};

QColor progressSecondary(const Fh& set) { return set.secondaryText; }

}  // namespace

OutputProgressView::OutputProgressView(std::optional<Statistics> lastStats, QString statusMessage,
                                       TaskProviderBase* provider, QWidget* parent)
    : QWidget(parent), _lastStats(std::move(lastStats)), _statusMessage(std::move(statusMessage)) {
  const double begin = _lastStats ? _lastStats->percentage / 100 : 0;
  // Percentages become fractions, so 42 gives 0.42. Value and start are the same number, so the
  // bar stands there at once instead of growing from 0; without statistics it is indeterminate.
  _bar = new OutputProgressBar(_lastStats ? std::optional<double>(begin) : std::nullopt, begin, this);
  _left = new TextLabel(QString(), kTextStyle, progressSecondary, this);
  _right = new TextLabel(QString(), kTextStyle, progressSecondary, this);
  _right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  auto* texts = new QHBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->addWidget(_left, 1);
  texts->addWidget(_right, 0);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(_bar);
  column->addLayout(texts);

  // Without a provider the view stays in its first state. The connection ends when either object
  // is destroyed.
  if (provider) connect(provider, &TaskProviderBase::statsStream, this, &OutputProgressView::onSample);
  refresh();
}

void OutputProgressView::onSample(const Statistics& sample) {
  // Stored before refresh, which reads it back through leftText and rightText.
  _sample = sample;
  _hasSample = true;
  _bar->setValue(sample.percentage / 100);
  refresh();
}

QString OutputProgressView::leftText() const {
  if (!_hasSample && !_lastStats) return QStringLiteral("Waiting...");
  return _statusMessage;
}

QString OutputProgressView::rightText() const {
  const std::optional<Statistics>& shown = _hasSample ? _sample : _lastStats;
  if (!shown) return QStringLiteral("NA");
  return OutputListTile::percentText(shown->percentage) + QLatin1Char('%');
}

void OutputProgressView::refresh() {
  _left->setLabel(leftText());
  _right->setLabel(rightText());
}
