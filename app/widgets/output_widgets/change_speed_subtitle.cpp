/*
 * Sums up a speed change: the chosen speed, the length before and after, and the file sizes.
 * inputLength gives the trimmed input length, and lengthTexts either estimates the output length
 * from it while pending or reads the real one afterwards. The constructor always builds the first
 * line and asks showsSecondLine whether to go on to the trim range, sizes and time views.
 */
#include "widgets/output_widgets/change_speed_subtitle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "theme.h"
#include "utils/helpers.h"
#include "widgets/output_widgets/converter_subtitle.h"
#include "widgets/subtitle_text.h"
#include "widgets/text_label.h"
#include "widgets/time_and_date.h"
#include "widgets/trim_text.h"

namespace {

// The speed label: white on the accent, 50 wide.
class SpeedChip : public TextLabel {
 public:
  SpeedChip(const QString& text, QWidget* parent)
      : TextLabel(
            text, TextStyle{11, 500, 0, std::nullopt}, [](const Fh&) { return QColor(Qt::white); }, parent) {
    setAlignment(Qt::AlignCenter);
    // paintEvent draws the background itself, so Qt need not fill one first; the corners outside
    // the rounded shape keep what lies behind.
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedWidth(50);
    setObjectName(QStringLiteral("speedChip"));
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      // The inner scope ends this painter before the base class paints, because a widget can have
      // only one active painter at a time. The fill has to come first or it would cover the text.
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromRgba(kAccentColor));
      p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    TextLabel::paintEvent(event);
  }
};

ChangeSpeedOptions optionsOf(const OutputFile& file) { return file.changeSpeedOptions.value_or(ChangeSpeedOptions{}); }

std::chrono::microseconds inputLength(const OutputFile& file) {
  const ChangeSpeedOptions options = optionsOf(file);
  const auto probed = file.inputInfo.duration();
  // Without a start the input counts as untrimmed, even if an end is stored. With one, a missing
  // end means the probed length: a start of 15 s in a 60 s input leaves 45 s.
  if (!options.start) return probed;
  return options.end.value_or(probed) - *options.start;
}

}  // namespace

QStringList ChangeSpeedSubtitle::lengthTexts(const OutputFile& outputFile, bool pending) {
  const auto input = inputLength(outputFile);
  std::chrono::microseconds output{0};
  if (pending) {
    QString factor = optionsOf(outputFile).speed.value_or(QStringLiteral("1x"));
    // remove() changes factor in place, so "2x" becomes "2" and then 2.0. Text that is not a
    // number converts to 0.
    const double value = factor.remove(QLatin1Char('x')).toDouble();
    // Only a positive factor is passed on; for 0 or less the input length stands as the estimate.
    output = value > 0 ? calculateSpeedyDuration(input, value) : input;
  } else if (outputFile.outputInfo) {
    output = outputFile.outputInfo->duration();
  } else {
    // The task is over but its output has no information, so the input length stands alone without
    // an arrow.
    return {DurationExtension::fmt(input)};
  }
  return {DurationExtension::fmt(input), QStringLiteral("→"), DurationExtension::fmt(output)};
}

QStringList ChangeSpeedSubtitle::sizeTexts(const OutputFile& outputFile, bool pending) {
  // The arrow only with the output's size after it.
  QStringList texts{formatBytes(outputFile.inputInfo.fileSize())};
  if (!pending && outputFile.outputInfo) texts << QStringLiteral("→") << formatBytes(outputFile.outputInfo->fileSize());
  return texts;
}

bool ChangeSpeedSubtitle::showsSecondLine(const OutputFile& outputFile, bool pending) {
  return !(pending && optionsOf(outputFile).start);
}

ChangeSpeedSubtitle::ChangeSpeedSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent)
    : QWidget(parent) {
  const ChangeSpeedOptions options = optionsOf(outputFile);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  auto* first = new QHBoxLayout;
  first->setContentsMargins(0, 0, 0, 0);
  first->setSpacing(6);
  first->addWidget(new ToolBadge(QStringLiteral("Change Speed"), this));
  first->addWidget(new SpeedChip(options.speed.value_or(QString()), this));
  for (const QString& text : lengthTexts(outputFile, pending)) first->addWidget(new SubtitleText(text, false, this));
  first->addStretch(1);
  column->addLayout(first);

  // The first row is already in the column, so returning here leaves a complete one-line widget.
  if (!showsSecondLine(outputFile, pending)) return;
  auto* second = new QHBoxLayout;
  second->setContentsMargins(0, 0, 0, 0);
  second->setSpacing(6);
  // A start at this point means that the task is no longer pending, since showsSecondLine has
  // ruled out the other case.
  if (options.start) {
    second->addWidget(new TrimText(options, this));
    second->addSpacing(4);
  }
  for (const QString& text : sizeTexts(outputFile, pending)) second->addWidget(new SubtitleText(text, false, this));
  for (QWidget* view : getTimeAndDate(outputFile.timeTook, this, pending)) second->addWidget(view);
  if (pending || !outputFile.timeTook) second->addStretch(1);
  column->addLayout(second);
}
