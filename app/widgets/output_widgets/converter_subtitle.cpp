/*
 * Builds the video converter's summary and holds the parts that other summaries share. formatTexts
 * collects the texts and passes them through shownSummaryTexts, then buildTrimmedSummary lays them
 * out in two rows inside the widget it is given. ToolBadge is the outlined label at the start of
 * the first row.
 */
#include "widgets/output_widgets/converter_subtitle.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "widgets/subtitle_text.h"
#include "widgets/time_and_date.h"
#include "widgets/trim_text.h"

namespace {

QString extensionOf(const QString& path) { return QFileInfo(path).suffix().toUpper(); }

}  // namespace

QStringList ConverterSubtitle::formatTexts(const OutputFile& outputFile, bool pending) {
  const ConverterOptions options = outputFile.converterOptions.value_or(ConverterOptions{});
  QStringList texts{extensionOf(outputFile.inputPath), QStringLiteral("→")};
  // The requested container is shown while the task waits; later the output path's extension tells
  // what was written, and an unset path gives an empty text.
  texts << (pending ? options.formatConvertTo.value_or(QString()).toUpper()
                    : extensionOf(outputFile.outputPath.value_or(QString())));
  texts << options.videoCodec.value_or(QString()).toUpper();
  const QString quality = options.quality.value_or(QStringLiteral("copy"));
  // With "copy" the picture size was not changed, so no size is shown in either state.
  if (quality != QLatin1String("copy")) {
    if (pending) {
      texts << quality;
    } else {
      // A finished task shows the output's own resolution rather than the preset; if it is
      // unknown, an empty text is added and filtered out below.
      const std::optional<QString> size = outputFile.outputInfo ? outputFile.outputInfo->resolution() : std::nullopt;
      texts << size.value_or(QString());
    }
  }
  return shownSummaryTexts(texts);
}

QStringList shownSummaryTexts(QStringList texts) {
  // Empty texts must go first, because an arrow is only seen as trailing once nothing stands after
  // it: "MKV", "→", "" becomes "MKV", "→" and then just "MKV".
  texts.removeAll(QString());
  const QString arrow = QStringLiteral("→");
  while (!texts.isEmpty() && texts.last() == arrow) texts.removeLast();
  return texts;
}

ConverterSubtitle::ConverterSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent) : QWidget(parent) {
  const ConverterOptions options = outputFile.converterOptions.value_or(ConverterOptions{});
  buildTrimmedSummary(this, QStringLiteral("Video Converter"), formatTexts(outputFile, pending), options.start,
                      options.end, outputFile, pending);
}

void buildTrimmedSummary(QWidget* owner, const QString& toolName, const QStringList& texts,
                         std::optional<std::chrono::microseconds> start, std::optional<std::chrono::microseconds> end,
                         const OutputFile& outputFile, bool pending) {
  // Passing owner to the layout installs it there, so owner must not have a layout yet. The
  // widgets below get owner as their parent, which then deletes them.
  auto* column = new QVBoxLayout(owner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  auto* first = new QHBoxLayout;
  first->setContentsMargins(0, 0, 0, 0);
  first->setSpacing(6);
  first->addWidget(new ToolBadge(toolName, owner));
  for (const QString& text : texts) first->addWidget(new SubtitleText(text, false, owner));
  first->addStretch(1);
  column->addLayout(first);

  auto* second = new QHBoxLayout;
  second->setContentsMargins(0, 0, 0, 0);
  second->setSpacing(0);
  // The range appears only with a start; end may still be unset and is handed on as it is.
  if (start) second->addWidget(new TrimText(start, end, owner));
  for (QWidget* view : getTimeAndDate(outputFile.timeTook, owner, pending)) second->addWidget(view);
  if (pending || !outputFile.timeTook) second->addStretch(1);
  column->addLayout(second);
}

ToolBadge::ToolBadge(const QString& toolName, QWidget* parent)
    : TextLabel(
          toolName.toUpper(), TextStyle{10, 400, 0, std::nullopt}, [](const Fh& set) { return set.secondaryText; },
          parent) {
  // Keeps the text clear of the border; the fixed size policy stops the layout from stretching the
  // frame.
  setInset(QMargins(5, 1, 5, 1));
  setAttribute(Qt::WA_NoSystemBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToolBadge::paintEvent(QPaintEvent* event) {
  {
    // The scope closes this painter before the base class paints the name. The theme is looked up
    // on every paint, so a repaint picks up the current colour.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(ThemeProvider::of(this).secondaryText, 0.5), 1));
    p.setBrush(Qt::NoBrush);
    // A pen 1 wide is centred on its path, so moving the path in by half a pixel keeps the whole
    // border inside the widget and on full pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
  TextLabel::paintEvent(event);
}
