/*
 * Shows a finished task's input and output side by side in a scrolling panel of fixed size. The
 * constructor builds both columns, and factsFor picks the kind of facts tile from the path's
 * extension and the facts at hand. On its first show inside an OverlayLayer the panel starts
 * filtering the events of its ancestors, so that a press outside it closes the dialog.
 */
#include "widgets/get_output_info.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "models/output_file.h"
#include "models/tool_catalogue.h"
#include "widgets/dialog_box.h"
#include "widgets/image_file_info.h"
#include "widgets/output_info_tile.h"
#include "widgets/overlay_layer.h"
#include "widgets/small_heading.h"
#include "widgets/subtitle_text.h"
#include "widgets/video_file_info.h"

namespace {

constexpr int kInfoMargin = 24;
constexpr int kInfoGap = 20;
constexpr int kScrollBarInset = 8;

QWidget* pathBox(const QString& path) {
  auto* box = new QWidget;
  box->setFixedHeight(100);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  // The selectable small secondary text of the output rows (SubtitleText's look), wrapped.
  auto* text = new WrappingSelectableText(path, SubtitleText::textStyle(), [](const Fh& set) { return set.secondaryText; });
  // The box has a fixed height, so a path too long for it scrolls inside.
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  text->setObjectName(QStringLiteral("infoPath"));
  layout->addWidget(text);
  return box;
}

QWidget* factsOf(const OutputFile& file, bool isOutput, const QString& path) {
  // Media facts are taken as present for an input, so an input GIF gets the image tile only when
  // it has image facts.
  const bool hasMedia = isOutput ? file.outputInfo.has_value() : true;
  const bool hasImage = isOutput ? file.outputImageInfo.has_value() : file.inputImageInfo.has_value();
  switch (GetOutputInfo::factsFor(path, hasMedia, hasImage)) {
    case GetOutputInfo::Facts::media:
      return new VideoFileInfo(file, isOutput);
    case GetOutputInfo::Facts::image:
      return new ImageFileInfo(file, isOutput);
    case GetOutputInfo::Facts::none:
      // No tile for other extensions; the callers test for null before adding it.
      return nullptr;
  }
  return nullptr;
}

QVBoxLayout* column(QWidget* widget, int width) {
  // The two columns share the width equally, whatever their content asks for.
  widget->setFixedWidth(width);
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->setAlignment(Qt::AlignTop);
  return layout;
}

}  // namespace

GetOutputInfo::Facts GetOutputInfo::factsFor(const QString& path, bool hasMedia, bool hasImage) {
  const QString extension = ToolCatalogue::extensionOf(path);
  // For these extensions the name alone decides; the two flags matter only for GIFs.
  if (ToolCatalogue::audioExtensions().contains(extension) || ToolCatalogue::videoExtensions().contains(extension)) {
    return Facts::media;
  }
  if (ToolCatalogue::imageExtensions().contains(extension)) return Facts::image;
  if (extension == QLatin1String("gif")) {
    // The GIF compressor's outputs carry image facts; the GIF maker's carry media facts.
    if (hasImage || !hasMedia) return Facts::image;
    return Facts::media;
  }
  return Facts::none;
}

GetOutputInfo::GetOutputInfo(const OutputFile& outputFile, QWidget* parent) : QWidget(parent) {
  setFixedSize(kSize, kSize);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // An always visible bar takes the same width whatever the content's height, which the column
  // width below relies on.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->viewport()->setAutoFillBackground(false);
  auto* outer = new QVBoxLayout(this);
  // The scroll bar stays clear of the card's rounded corners.
  outer->setContentsMargins(0, kInfoMargin, kScrollBarInset, kInfoMargin);
  outer->addWidget(scroll);

  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(kInfoMargin, 0, kInfoMargin - kScrollBarInset, 0);
  row->setSpacing(kInfoGap);
  // The margins add up to 2 * kInfoMargin: 24 on the left, and 16 in the content plus the inset of
  // 8 on the right. With a bar 12 wide, 12 + 48 + 20 = 80 is taken off kSize before halving.
  const int columnWidth = (kSize - scroll->verticalScrollBar()->sizeHint().width() - 2 * kInfoMargin - kInfoGap) / 2;


  _input = new QWidget;
  _input->setObjectName(QStringLiteral("inputColumn"));
  QVBoxLayout* input = column(_input, columnWidth);
  input->addWidget(new SmallHeading(QStringLiteral("Input File"), {}, 17));
  const TaskFrom from = outputFile.from;
  // These tasks have many inputs, so a count stands in for the path and facts; missing options
  // count as 0.
  if (from == TaskFrom::audioMerger || from == TaskFrom::videoMerger) {
    const std::size_t count = from == TaskFrom::audioMerger
                                  ? (outputFile.audioMergerOptions ? outputFile.audioMergerOptions->size() : 0)
                                  : (outputFile.videoMergerOptions ? outputFile.videoMergerOptions->size() : 0);
    input->addWidget(new OutputInfoTile(QStringLiteral("No. of input files"), QString::number(count)));
  } else if (from == TaskFrom::videosPlayground) {
    const qsizetype count = outputFile.videoEditorOptions ? outputFile.videoEditorOptions->clips.size() : 0;
    input->addWidget(new OutputInfoTile(QStringLiteral("No. of clips"), QString::number(count)));
  } else {
    input->addWidget(pathBox(outputFile.inputPath));
    if (QWidget* facts = factsOf(outputFile, false, outputFile.inputPath)) input->addWidget(facts);
  }

  _output = new QWidget;
  _output->setObjectName(QStringLiteral("outputColumn"));
  QVBoxLayout* output = column(_output, columnWidth);
  output->addWidget(new SmallHeading(QStringLiteral("Output File"), {}, 17));
  const QString outputPath = outputFile.outputPath.value_or(QString());
  output->addWidget(pathBox(outputPath));
  if (QWidget* facts = factsOf(outputFile, true, outputPath)) output->addWidget(facts);

  row->addWidget(_input, 0, Qt::AlignTop);
  row->addWidget(_output, 0, Qt::AlignTop);
  // Takes up what is left of the width, such as the odd pixel lost in halving, so the columns keep
  // their place.
  row->addStretch(1);
  // The scroll area takes ownership of content and turns its background filling on, so clearing
  // the flag before this call is not enough. The layout has to be in place by now for the content
  // to show.
  scroll->setWidget(content);
  // The panel shows the dialog card's own squircle background.
  content->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
}

bool GetOutputInfo::event(QEvent* event) {
  // The layer is looked up on show because the constructor runs before the panel has to be inside
  // one.
  if (event->type() == QEvent::Show) watchOutside();
  return QWidget::event(event);
}

void GetOutputInfo::watchOutside() {
  if (_watching) return;
  OverlayLayer* layer = OverlayLayer::enclosing(this);
  // _watching stays false here, so the next show tries again.
  if (!layer) return;
  _watching = true;
  // Every widget between the panel and its frame's layer sees presses outside the panel.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    w->installEventFilter(this);
    // The layer itself is watched too, but nothing above it.
    if (w == layer) break;
  }
}

bool GetOutputInfo::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    // A press inside the panel that no child accepts also travels up to the watched ancestors, so
    // the position decides, not the receiver. It is mapped from global coordinates because each
    // watched widget has its own origin.
    if (!rect().contains(mapFromGlobal(global))) closeDialog(this);
  }
  // The press is not consumed, so the watched widget still handles it.
  return QWidget::eventFilter(watched, event);
}
