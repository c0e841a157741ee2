#pragma once

#include <optional>

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include "widgets/text_label.h"

class OutputFile;
class QHBoxLayout;

// What the five image summaries share.
namespace ImageSubtitleParts {

// The input's and the output's extension, size and dimensions as the record holds them.
QString inputExtension(const OutputFile& file);
QString outputExtension(const OutputFile& file);
qint64 inputSize(const OutputFile& file);
qint64 outputSize(const OutputFile& file);
// The applied-edits text of the record's editor options ("" when none).
QString editsText(const OutputFile& file);

// Whether a compressor's finished output is the input's own bytes: it came out no smaller, and
// the compressors then keep the input as it was (their output is exactly the input's size).
bool keptOriginal(const OutputFile& file);
// "No smaller: original kept" for such an output; "" otherwise.
QString keptOriginalNote(const OutputFile& file);

// "Only the first of 20 frames" ("pages" for a TIFF) when the record's input holds several and
// its output's format holds one picture; "" otherwise.
QString framesNote(const OutputFile& file);

// A summary's two rows: the badge and `first` texts; then `second` widgets, the frames note and
// the time line.
QWidget* build(QWidget* owner, const QString& badge, const QStringList& first, QList<QWidget*> second,
               const OutputFile& file, bool pending);

// The compressors' first texts: the input's size, "→", `quality` and "% Quality" while pending
// (0 when not stored), else the output's size; then the input's extension.
QStringList compressorTexts(const OutputFile& file, bool pending, std::optional<int> quality);
// A compressor's summary: the badge and those texts; once finished the size-change badge and
// the applied edits; the time.
QWidget* buildCompressor(QWidget* owner, const QString& badge, const OutputFile& file, bool pending,
                         std::optional<int> quality);

}  // namespace ImageSubtitleParts

// The size-change badge: "40.0% smaller" in white on green (80 %), or "larger" on red.
class SizeChangeBadge : public TextLabel {
  Q_OBJECT

 public:
  SizeChangeBadge(qint64 inputSize, qint64 outputSize, QWidget* parent = nullptr);

  // The text after p = (in - out) / in x 100: |p| with one decimal, "% ", smaller/larger.
  static QString text(qint64 inputSize, qint64 outputSize);
  static QColor color(qint64 inputSize, qint64 outputSize);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor _fill;
};
