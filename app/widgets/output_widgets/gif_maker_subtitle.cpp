/*
 * Turns a GIF maker record into a line of texts and a line with the trim range and time. The
 * static texts holds the choices between pending and finished, and the constructor only wraps its
 * result in widgets.
 */
#include "widgets/output_widgets/gif_maker_subtitle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/output_widgets/converter_subtitle.h"
#include "widgets/subtitle_text.h"
#include "widgets/time_and_date.h"
#include "widgets/trim_text.h"

QStringList GifMakerSubtitle::texts(const OutputFile& outputFile, bool pending) {
  const GifMakerOptions options = outputFile.gifMakerOptions.value_or(GifMakerOptions{});
  QStringList texts{outputFile.inputInfo.fileExtension().toUpper(), QStringLiteral("→"), QStringLiteral("GIF")};
  // An unset frame rate is treated as "copy", which adds no text; "10" gives "10 FPS".
  const QString framerate = options.framerate.value_or(QStringLiteral("copy"));
  if (framerate != QLatin1String("copy")) texts << framerate + QStringLiteral(" FPS");
  QString size;
  if (pending) {
    const QString preset = options.quality.value_or(QStringLiteral("copy"));
    // With "copy" or no preset the input's own resolution stands in, while a preset such as "360p"
    // is shown as it is.
    size = preset == QLatin1String("copy") ? outputFile.inputInfo.resolution().value_or(QString()) : preset;
  } else if (outputFile.outputInfo) {
    size = outputFile.outputInfo->resolution().value_or(QString());
  }
  // The size stays empty for an unknown resolution or a finished task without output info;
  // skipping it avoids an empty label with spacing around it.
  if (!size.isEmpty()) texts << size;
  return texts;
}

GifMakerSubtitle::GifMakerSubtitle(const OutputFile& outputFile, bool pending, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  auto* first = new QHBoxLayout;
  first->setContentsMargins(0, 0, 0, 0);
  first->setSpacing(6);
  first->addWidget(new ToolBadge(QStringLiteral("GIF Maker"), this));
  first->addSpacing(4);
  for (const QString& text : texts(outputFile, pending)) first->addWidget(new SubtitleText(text, false, this));
  first->addStretch(1);
  column->addLayout(first);

  auto* second = new QHBoxLayout;
  second->setContentsMargins(0, 0, 0, 0);
  second->setSpacing(0);
  const GifMakerOptions options = outputFile.gifMakerOptions.value_or(GifMakerOptions{});
  // The trim range needs a stored start; the 12 pixels before it are added only with it, so the
  // time is not pushed in when there is no trim.
  if (options.start) {
    second->addSpacing(12);
    second->addWidget(new TrimText(options, this));
  }
  for (QWidget* view : getTimeAndDate(outputFile.timeTook, this, pending)) second->addWidget(view);
  if (pending || !outputFile.timeTook) second->addStretch(1);
  column->addLayout(second);
}
