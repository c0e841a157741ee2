#include "screens/all_tools_page/all_tools_page.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "providers/task_base.h"
#include "providers/theme_provider.h"
#include "widgets/heading.h"
#include "widgets/text_style.h"

namespace {

const QString kVideoSection = QStringLiteral("videoToolsScreen");
const QString kAudioSection = QStringLiteral("audioToolsScreen");
const QString kImageSection = QStringLiteral("imageToolsScreen");

const TextStyle kTitleStyle{16, 600, 0, std::nullopt};
const TextStyle kDescriptionStyle{13, 400, 0, std::nullopt};
constexpr double kPadding = 12;

}  // namespace

// ---- AllToolsCard ----

AllToolsCard::AllToolsCard(ToolItem item, QWidget* parent)
    : HoverArea(
          [this] {
            TaskProviderBase* provider = TaskProviderBase::of(this);
            if (provider) AllToolsPage::follow(*provider, _item);
          },
          parent),
      _item(std::move(item)) {}

void AllToolsCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  const bool hovered = isHovered();
  const QColor accent = QColor::fromRgba(kAccentColor);
  QPainterPath box;
  box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  if (hovered) p.fillPath(box, accent);
  p.setPen(QPen(hovered ? accent : set.border, 1));
  p.drawPath(box);

  const double inner = width() - 2 * kPadding;
  double y = kPadding;
  IconFont::paint(p, QRectF(kPadding, y, 26, 26), _item.icon, 26,
                  hovered ? QColor(Qt::white) : withOpacity(set.secondaryText, 0.9));
  y += 26 + 8;
  p.setFont(kTitleStyle.font());
  p.setPen(hovered ? QColor(Qt::white) : set.text);
  // A long title takes a second line rather than being cut.
  const QRectF titleBox = p.fontMetrics().boundingRect(QRectF(kPadding, y, inner, 1000).toRect(),
                                                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, _item.title);
  p.drawText(QRectF(kPadding, y, inner, titleBox.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
             _item.title);
  y += titleBox.height() + 4;
  p.setFont(kDescriptionStyle.font());
  p.setPen(hovered ? QColor(Qt::white) : set.secondaryText);
  p.drawText(QRectF(kPadding, y, inner, height() - y - kPadding), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
             _item.description);
}

// ---- AllToolsGrid ----

AllToolsGrid::AllToolsGrid(const QList<ToolItem>& items, QWidget* parent) : QWidget(parent) {
  for (const ToolItem& item : items) _cards << new AllToolsCard(item, this);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int AllToolsGrid::heightForWidth(int width) const {
  const int rows = (static_cast<int>(_cards.size()) + kColumns - 1) / kColumns;
  if (rows == 0) return 0;
  const double cell = (width - (kColumns - 1) * kSpacing) / static_cast<double>(kColumns);
  const double cellHeight = cell * 0.9;
  return static_cast<int>(std::ceil(rows * cellHeight + (rows - 1) * kSpacing));
}

QSize AllToolsGrid::sizeHint() const { return QSize(600, heightForWidth(600)); }

QSize AllToolsGrid::minimumSizeHint() const { return QSize(300, heightForWidth(300)); }

void AllToolsGrid::resizeEvent(QResizeEvent*) {
  const double cell = (width() - (kColumns - 1) * kSpacing) / static_cast<double>(kColumns);
  const double cellHeight = cell * 0.9;
  for (int i = 0; i < _cards.size(); ++i) {
    const int row = i / kColumns;
    const int column = i % kColumns;
    const double x = column * (cell + kSpacing);
    const double y = row * (cellHeight + kSpacing);
    _cards[i]->setGeometry(QRectF(x, y, cell, cellHeight).toRect());
  }
}

// ---- AllToolsPage ----

const QList<ToolItem>& AllToolsPage::_videoTools() {
  static const QList<ToolItem> items = {
      {QStringLiteral("Compressor"), QStringLiteral("Reduce file size while maintaining quality"),
       QStringLiteral("videoCompressor"), kVideoSection, StockIcon::compress},
      {QStringLiteral("Convertor"), QStringLiteral("Transform your video files to different formats"),
       QStringLiteral("videoConverter"), kVideoSection, StockIcon::loop},
      {QStringLiteral("Resizer"), QStringLiteral("Resize video to a specific resolution"),
       QStringLiteral("videoResizer"), kVideoSection, Icon::code(59932)},
      {QStringLiteral("Merger"), QStringLiteral("Combine multiple video clips into a single file"),
       QStringLiteral("videoMerger"), kVideoSection, Icon::code(59382)},
      {QStringLiteral("Flip / Rotate"), QStringLiteral("Twist and Turn for the Perfect View"),
       QStringLiteral("videoFlipRotate"), kVideoSection, Icon::code(59959)},
      {QStringLiteral("Change speed"), QStringLiteral("Adjust the playback speed of your videos"),
       QStringLiteral("videoChangeSpeed"), kVideoSection, StockIcon::speed},
      {QStringLiteral("Gif maker"), QStringLiteral("Transform video clips into looping animations"),
       QStringLiteral("videoGifMaker"), kVideoSection, Icon::code(59034)},
      {QStringLiteral("Audio Extractor"), QStringLiteral("Separate and save audio tracks from your videos"),
       QStringLiteral("videoAudioExtractor"), kVideoSection, Icon::code(59475)},
      {QStringLiteral("Videos Playground"), QStringLiteral("Crop, trim, merge clips with super ease."),
       QStringLiteral("videoEditor"), kVideoSection, Icon::code(58316)},
  };
  return items;
}

const QList<ToolItem>& AllToolsPage::_audioTools() {
  static const QList<ToolItem> items = {
      {QStringLiteral("Convertor"), QStringLiteral("Transform your audio files to different formats"),
       QStringLiteral("audioConverter"), kAudioSection, StockIcon::loop},
      {QStringLiteral("Merger"), QStringLiteral("Combine multiple audio clips into a single file"),
       QStringLiteral("audioMerger"), kAudioSection, Icon::code(59382)},
      {QStringLiteral("Waveform video"), QStringLiteral("Create a video from your audio files"),
       QStringLiteral("audioWaveformVideo"), kAudioSection, Icon::code(59475)},
      {QStringLiteral("Audio Metadata"), QStringLiteral("Extract metadata from your audio files"),
       QStringLiteral("audioMetadata"), kAudioSection, Icon::code(62271)},
  };
  return items;
}

const QList<ToolItem>& AllToolsPage::_imageTools() {
  static const QList<ToolItem> items = {
      {QStringLiteral("Convertor"), QStringLiteral("Transform your image files to different formats"),
       QStringLiteral("imageConverter"), kImageSection, StockIcon::loop},
      {QStringLiteral("Compressor"), QStringLiteral("Reduce file size while maintaining quality"),
       QStringLiteral("imageCompressor"), kImageSection, StockIcon::compress},
      {QStringLiteral("Resizer"), QStringLiteral("Resize image to a specific resolution"),
       QStringLiteral("imageResizer"), kImageSection, Icon::code(59932)},
      {QStringLiteral("Crop / Flip / Rotate"), QStringLiteral("Twist and Turn for the Perfect View"),
       QStringLiteral("imageCropFlipRotate"), kImageSection, Icon::code(61484)},
      {QStringLiteral("Gif compressor"), QStringLiteral("Compress your gifs to reduce file size"),
       QStringLiteral("gifimageCompressor"), kImageSection, Icon::code(59034)},
  };
  return items;
}

void AllToolsPage::follow(TaskProviderBase& provider, const ToolItem& item) {
  provider.openScreen(item.toolId);
  provider.changeShowenScreen(item.section);
}

AllToolsPage::AllToolsPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("allToolsPage"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll);

  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(28, 0, 28, 0);
  column->setSpacing(0);
  const QList<std::pair<QString, const QList<ToolItem>*>> sections = {
      {QStringLiteral("Video Tools"), &_videoTools()},
      {QStringLiteral("Audio Tools"), &_audioTools()},
      {QStringLiteral("Image Tools"), &_imageTools()},
  };
  for (const auto& [heading, items] : sections) {
    column->addSpacing(20);
    column->addWidget(new Heading(heading, {}, 28));
    column->addSpacing(20);
    auto* grid = new AllToolsGrid(*items);
    _grids << grid;
    column->addWidget(grid);
  }
  column->addSpacing(100);
  column->addStretch(1);
  scroll->setWidget(content);
}
