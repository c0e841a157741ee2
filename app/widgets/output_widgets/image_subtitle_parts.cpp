/*
 * Holds the readings of an image record and the two-row layout that the image summaries are built
 * from. Small functions take extension, size, edits and notes from the record with fallbacks for
 * absent info; compressorTexts and buildCompressor join them for the compressors and end in build,
 * which adds the frames note and the time. SizeChangeBadge is the coloured label buildCompressor
 * puts first in the lower row.
 */
#include "widgets/output_widgets/image_subtitle_parts.h"

#include <cmath>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "models/output_file.h"
#include "providers/tools/image/image_tool_frame.h"
#include "theme.h"
#include "utils/helpers.h"
#include "widgets/get_edit_info.h"
#include "widgets/output_widgets/converter_subtitle.h"
#include "widgets/subtitle_text.h"
#include "widgets/time_and_date.h"

namespace {

constexpr QRgb kSmallerColor = 0xFF1D9965;
constexpr QRgb kLargerColor = 0xFFF44336;

}  // namespace

namespace ImageSubtitleParts {

QString inputExtension(const OutputFile& file) {
  // The extension in the image info wins over the file name; the path's suffix serves only when
  // the info is absent or its extension empty. "photo.png" then gives "PNG".
  if (file.inputImageInfo && !file.inputImageInfo->extensionName.isEmpty()) {
    return file.inputImageInfo->extensionName.toUpper();
  }
  return QFileInfo(file.inputPath).suffix().toUpper();
}

QString outputExtension(const OutputFile& file) {
  if (file.outputImageInfo && !file.outputImageInfo->extensionName.isEmpty()) {
    return file.outputImageInfo->extensionName.toUpper();
  }
  return QFileInfo(file.outputPath.value_or(QString())).suffix().toUpper();
}

// A size of 0 stands for absent info, so callers that must tell the two apart check the info
// itself.
qint64 inputSize(const OutputFile& file) { return file.inputImageInfo ? file.inputImageInfo->size : 0; }
qint64 outputSize(const OutputFile& file) { return file.outputImageInfo ? file.outputImageInfo->size : 0; }

QString editsText(const OutputFile& file) {
  return file.imageEditorOptions ? getImageEditSubtitle(*file.imageEditorOptions) : QString();
}

bool keptOriginal(const OutputFile& file) {
  const bool compressor = file.from == TaskFrom::imageCompressor || file.from == TaskFrom::gifCompressor;
  // The test for a size above 0 keeps absent input info, which reads as 0, from matching an output
  // of 0 bytes.
  return compressor && file.outputImageInfo && inputSize(file) > 0 && outputSize(file) == inputSize(file);
}

QString keptOriginalNote(const OutputFile& file) {
  return keptOriginal(file) ? QStringLiteral("No smaller: original kept") : QString();
}

QString framesNote(const OutputFile& file) {
  const int frames = file.inputImageInfo ? file.inputImageInfo->frames : 1;
  // No note for a single picture, for a kept original (the input's own bytes, so no frame was
  // dropped), without an output path, or when the output's format keeps every frame. Absent input
  // info counts as one frame.
  if (frames <= 1 || keptOriginal(file) || !file.outputPath || ImageToolFrame::keepsEveryFrame(*file.outputPath))
    return {};
  const QString extension = inputExtension(file);
  const bool pages = extension == QLatin1String("TIF") || extension == QLatin1String("TIFF");
  return QStringLiteral("Only the first of %1 %2")
      .arg(frames)
      .arg(pages ? QStringLiteral("pages") : QStringLiteral("frames"));
}

// The owner must not have a layout yet, as a widget takes only one, so this runs once for each
// owner. `second` is taken by value, so the frames note can be appended without changing the
// caller's list.
QWidget* build(QWidget* owner, const QString& badge, const QStringList& first, QList<QWidget*> second,
               const OutputFile& file, bool pending) {
  auto* column = new QVBoxLayout(owner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(6);
  top->addWidget(new ToolBadge(badge, owner));
  for (const QString& text : first) top->addWidget(new SubtitleText(text, false, owner));
  top->addStretch(1);
  column->addLayout(top);
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->setSpacing(0);
  const QString frames = framesNote(file);
  if (!frames.isEmpty()) second << new SubtitleText(frames, false, owner);
  for (QWidget* view : second) {
    // The row's own spacing is 0 and gaps are added by hand: 6 between widgets and none before the
    // first, so an empty `second` leaves the time line at the left edge.
    if (bottom->count() > 0) bottom->addSpacing(6);
    bottom->addWidget(view);
  }
  const QList<QWidget*> time = getTimeAndDate(file.timeTook, owner, pending);
  // One gap parts the time line from what stands before it; its own widgets follow each other
  // without extra space.
  if (!time.isEmpty() && bottom->count() > 0) bottom->addSpacing(6);
  for (QWidget* view : time) bottom->addWidget(view);
  bottom->addStretch(1);
  column->addLayout(bottom);
  return owner;
}

QStringList compressorTexts(const OutputFile& file, bool pending, std::optional<int> quality) {
  QStringList texts{formatBytes(inputSize(file))};
  if (pending) {
    texts << QStringLiteral("→") << QString::number(quality.value_or(0)) + QStringLiteral("% Quality");
  } else if (file.outputImageInfo) {
    texts << QStringLiteral("→") << formatBytes(outputSize(file));
  }
  texts << inputExtension(file);
  return texts;
}

QWidget* buildCompressor(QWidget* owner, const QString& badge, const OutputFile& file, bool pending,
                         std::optional<int> quality) {
  QList<QWidget*> second;
  // The badge, the kept-original note and the edits describe a result, so a pending task passes an
  // empty list and its lower row has at most the notes build adds.
  if (!pending) {
    second << new SizeChangeBadge(inputSize(file), outputSize(file), owner);
    const QString kept = keptOriginalNote(file);
    if (!kept.isEmpty()) second << new SubtitleText(kept, false, owner);
    const QString edits = editsText(file);
    if (!edits.isEmpty()) second << new SubtitleText(edits, false, owner);
  }
  return build(owner, badge, compressorTexts(file, pending, quality), second, file, pending);
}

}  // namespace ImageSubtitleParts

SizeChangeBadge::SizeChangeBadge(qint64 inputSize, qint64 outputSize, QWidget* parent)
    : TextLabel(text(inputSize, outputSize), TextStyle{12, 400, 0, std::nullopt},
                [](const Fh&) { return QColor(Qt::white); }, parent),
      _fill(color(inputSize, outputSize)) {
  setInset(QMargins(6, 1, 6, 1));
  setAttribute(Qt::WA_NoSystemBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setObjectName(QStringLiteral("sizeChangeBadge"));
}

QString SizeChangeBadge::text(qint64 inputSize, qint64 outputSize) {
  // The casts make this a floating-point division, so an input size of 0 gives NaN or infinity,
  // which are spelled out below, and not an integer division by zero. For 1000 and 600 bytes p is
  // 40, "40.0% smaller"; for 1000 and 1250 it is -25, "25.0% larger".
  const double p = static_cast<double>(inputSize - outputSize) / static_cast<double>(inputSize) * 100.0;
  const QString number = std::isnan(p) ? QStringLiteral("NaN")
                         : std::isinf(p) ? QStringLiteral("Infinity")
                                         : QString::number(std::abs(p), 'f', 1);
  return number + QStringLiteral("% ") + (p > 0 ? QStringLiteral("smaller") : QStringLiteral("larger"));
}

QColor SizeChangeBadge::color(qint64 inputSize, qint64 outputSize) {
  // The same p as in text(); keep the two formulas alike, or the words and the fill could
  // disagree. NaN is not below 0 and so takes the green.
  const double p = static_cast<double>(inputSize - outputSize) / static_cast<double>(inputSize) * 100.0;
  if (p < 0) return QColor::fromRgba(kLargerColor);
  return withOpacity(QColor::fromRgba(kSmallerColor), 0.8);
}

void SizeChangeBadge::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_fill);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
  }
  TextLabel::paintEvent(event);
}
