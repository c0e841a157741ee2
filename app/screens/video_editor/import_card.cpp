/*
 * Draws the card and takes a left click through the file picker to a coroutine that adds the
 * picked files one by one. The idle and importing looks are both set in one place, which also
 * keeps the flag that blocks another pick. A generation counter tells an import that ends late
 * whether the card has been reset since it began.
 */
#include "screens/video_editor/import_card.h"

#include <utility>

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "models/tool_catalogue.h"
#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/activity_indicator.h"
#include "widgets/file_picker.h"
#include "widgets/icon_view.h"
#include "widgets/icons.h"
#include "widgets/squircle_border.h"
#include "widgets/text_label.h"

namespace PlaygroundUi {

namespace {

const QString kIdleText = QStringLiteral("Import videos to start editing");
const QString kImportingText = QStringLiteral("Importing media...");

}  // namespace

ImportCard::ImportCard(VideoEditorProvider& provider, QWidget* parent) : QWidget(parent), _provider(&provider) {
  setObjectName(QStringLiteral("importCard"));
  setFixedSize(kSize, kSize);
  setCursor(Qt::PointingHandCursor);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addStretch(1);
  _icon = new IconView(
      StockIcon::video, 80, [](const Fh& set) { return set.text; }, this);
  _icon->setFixedSize(80, 80);
  column->addWidget(_icon, 0, Qt::AlignHCenter);
  _spinnerColor = ThemeProvider::of(this).text;
  _spinner = new ActivityIndicator(24, _spinnerColor, this);
  _spinner->setObjectName(QStringLiteral("importSpinner"));
  column->addWidget(_spinner, 0, Qt::AlignHCenter);
  column->addSpacing(20);
  _label = new TextLabel(
      kIdleText, TextStyle{14, 400, -0.1, std::nullopt}, [](const Fh& set) { return set.text; }, this);
  _label->setAlignment(Qt::AlignCenter);
  column->addWidget(_label, 0, Qt::AlignHCenter);
  column->addStretch(1);
  // A press anywhere on the card is the card's.
  for (QWidget* child :
       {static_cast<QWidget*>(_icon), static_cast<QWidget*>(_spinner), static_cast<QWidget*>(_label)}) {
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // Comes last because it uses the icon, the spinner, the label and the gap's place in the layout.
  setImporting(false);
}

QString ImportCard::text() const { return _label->label(); }

void ImportCard::setImporting(bool importing) {
  _importing = importing;
  if (importing) updateSpinnerColor();
  _icon->setVisible(!importing);
  _spinner->setVisible(importing);
  _label->setLabel(importing ? kImportingText : kIdleText);
  // 20 points under the icon, 30 under the spinner.
  auto* column = static_cast<QVBoxLayout*>(layout());
  // Item 3 is the gap: the column holds stretch, icon, spinner, gap, label, stretch, counted from
  // 0. A new item above the gap would shift this index. The layout must be invalidated after
  // changeSize() for the new height to count.
  if (auto* gap = column->itemAt(3)->spacerItem()) gap->changeSize(0, importing ? 30 : 20);
  column->invalidate();
  setCursor(importing ? Qt::ArrowCursor : Qt::PointingHandCursor);
  update();
}

void ImportCard::reset() {
  // Makes a running import stale without stopping it: its remaining files are still added. An
  // import begun at generation 0 finds 1 at its end and leaves the look alone, which may by then
  // belong to a newer import.
  ++_generation;
  setImporting(false);
}

QCoro::Task<void> ImportCard::importFiles(QStringList paths) {
  // The card can be destroyed during an await, so this guard is checked after each one before a
  // member is touched. The paths are taken by value because the caller's list may be gone by then.
  QPointer<ImportCard> self(this);
  const int generation = _generation;
  setImporting(true);
  for (const QString& path : paths) {
    if (!_provider) co_return;
    QCoro::Task<void> adding = _provider->addFile(path);
    co_await std::move(adding);
    if (!self) co_return;
  }
  if (self && _generation == generation) setImporting(false);
}

void ImportCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || _importing || !rect().contains(event->position().toPoint())) return;
  const std::optional<QStringList> picked = pickFiles(this, ToolCatalogue::videoExtensions());
  // A pick without files leaves the card idle.
  if (!picked || picked->isEmpty()) return;
  runUnawaited(importFiles(*picked));
}

void ImportCard::updateSpinnerColor() {
  // The spinner takes its colour when made: another colour set makes a new one.
  const QColor color = ThemeProvider::of(this).text;
  if (color == _spinnerColor) return;
  _spinnerColor = color;
  auto* column = static_cast<QVBoxLayout*>(layout());
  const int at = column->indexOf(_spinner);
  auto* spinner = new ActivityIndicator(24, color, this);
  spinner->setObjectName(QStringLiteral("importSpinner"));
  spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Set explicitly, as a layout would otherwise show a child added to a visible card.
  spinner->setVisible(_importing);
  // The new spinner goes in at the old one's index, 2, pushing the gap to 4; deleting the old one
  // brings the gap back to 3, where setImporting() looks for it.
  column->insertWidget(at, spinner, 0, Qt::AlignHCenter);
  delete _spinner;
  _spinner = spinner;
}

bool ImportCard::event(QEvent* event) {
  if (event->type() == ThemeProvider::themeChangedEventType() || event->type() == QEvent::Show) {
    updateSpinnerColor();
  }
  return QWidget::event(event);
}

void ImportCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape =
      SquircleBorder(BorderSide::none(), BorderRadius::circular(40)).getOuterPath(QRectF(rect()));
  p.fillPath(shape, ThemeProvider::of(this).background);
}

}  // namespace PlaygroundUi
