/*
 * Sums up a video compression with the sizes, the container and a coloured badge telling how much
 * the file shrank or grew. The badge's text and colour both come from sizeChange, so they rest on
 * the same percentage. The static methods work on plain values, and the constructor turns their
 * results into widgets. The badge is added only when the task is not pending.
 */
#include "widgets/output_widgets/compressor_subtitle.h"

#include <cmath>
#include <limits>

#include <QFileInfo>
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

constexpr QRgb kCompressorSmallerColor = 0xFF1D9965;
constexpr QRgb kCompressorLargerColor = 0xFFF44336;

// The share of the input that was saved, in percent: 10 MB down to 4 MB gives 60, and 8 MB up to 9
// MB gives -12.5. Both operands are made double before dividing, so an input of 0 bytes gives NaN
// or an infinity rather than an integer division by zero.
double sizeChange(qint64 inputSize, qint64 outputSize) {
  return static_cast<double>(inputSize - outputSize) / static_cast<double>(inputSize) * 100.0;
}

// The size-change badge: white 12-point text on its colour.
class CompressorSizeBadge : public TextLabel {
 public:
  CompressorSizeBadge(const QString& text, QColor fill, QWidget* parent)
      : TextLabel(text, TextStyle{12, 400, 0, std::nullopt}, [](const Fh&) { return QColor(Qt::white); }, parent),
        _fill(fill) {
    // The inset leaves room between the text and the rounded edge that paintEvent fills.
    setInset(QMargins(6, 1, 6, 1));
    setAttribute(Qt::WA_NoSystemBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setObjectName(QStringLiteral("sizeChangeBadge"));
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      // This painter must be gone before TextLabel paints, hence the scope; the base then draws
      // the text over the fill.
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(_fill);
      p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    TextLabel::paintEvent(event);
  }

 private:
  // Set once by the constructor and painted unchanged, so a badge with another colour needs a new
  // widget.
  QColor _fill;
};

}  // namespace

QStringList CompressorSubtitle::sizeTexts(const OutputFile& outputFile, bool pending) {
  const CompressorOptions options = outputFile.compressorOptions.value_or(CompressorOptions{});
  // Until the output exists only its format is known.
  QStringList texts{formatBytes(outputFile.inputInfo.fileSize()), QStringLiteral("→")};
  if (!pending && outputFile.outputInfo) texts << formatBytes(outputFile.outputInfo->fileSize());
  // An unset format means "copy": the container does not change, so the input path's extension is
  // shown in its place. The comparison ignores case.
  const QString format = options.formatConvertTo.value_or(QStringLiteral("copy"));
  texts << (format.compare(QLatin1String("copy"), Qt::CaseInsensitive) == 0
                ? QFileInfo(outputFile.inputPath).suffix().toUpper()
                : format.toUpper());
  return texts;
}

QString CompressorSubtitle::sizeChangeText(qint64 inputSize, qint64 outputSize) {
  const double x = sizeChange(inputSize, outputSize);
  QString number;
  // NaN and the infinities come from an input size of 0 and are written out by name here, so only
  // finite values reach the one-decimal formatting.
  if (std::isnan(x)) {
    number = QStringLiteral("NaN");
  } else if (std::isinf(x)) {
    number = x > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  } else {
    number = QString::number(x, 'f', 1);
  }
  return number + QStringLiteral("% ") + (x > 0 ? QStringLiteral("smaller") : QStringLiteral("larger"));
}

QColor CompressorSubtitle::sizeChangeColor(qint64 inputSize, qint64 outputSize) {
  const double x = sizeChange(inputSize, outputSize);
  // Comparisons with NaN are false, so an undefined change falls through to the second colour, as
  // does a change of exactly 0.
  if (x < 0) return QColor::fromRgba(kCompressorLargerColor);
  return withOpacity(QColor::fromRgba(kCompressorSmallerColor), 0.8);
}

CompressorSubtitle::CompressorSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  auto* first = new QHBoxLayout;
  first->setContentsMargins(0, 0, 0, 0);
  first->setSpacing(6);
  first->addWidget(new ToolBadge(QStringLiteral("Video Compressor"), this));
  for (const QString& text : sizeTexts(outputFile, pending)) first->addWidget(new SubtitleText(text, false, this));
  first->addStretch(1);
  column->addLayout(first);

  auto* second = new QHBoxLayout;
  second->setContentsMargins(0, 0, 0, 0);
  second->setSpacing(0);
  const CompressorOptions options = outputFile.compressorOptions.value_or(CompressorOptions{});
  if (options.start || !pending) {
    if (options.start) {
      second->addWidget(new TrimText(options, this));
      // The row's own spacing is 0, so the gap between the range and what follows is added by
      // hand, and only when a range is shown.
      second->addSpacing(10);
    }
    if (!pending) {
      const qint64 in = outputFile.inputInfo.fileSize();
      const qint64 out = outputFile.outputInfo ? outputFile.outputInfo->fileSize() : 0;
      second->addWidget(new CompressorSizeBadge(sizeChangeText(in, out), sizeChangeColor(in, out), this));
    }
  }
  // The time views come after the badge and are added in both states; getTimeAndDate is told which
  // one applies.
  for (QWidget* view : getTimeAndDate(outputFile.timeTook, this, pending)) second->addWidget(view);
  if (pending || !outputFile.timeTook) second->addStretch(1);
  column->addLayout(second);
}
