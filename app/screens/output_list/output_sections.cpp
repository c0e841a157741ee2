/*
 * Draws the block of this run's tasks and makes it again from the state holder's sections on each
 * rebuild. The constructor connects rebuild() to the "outputList" key and then calls it once
 * itself, so the block is filled before the first notification. A rebuild collects reusable tiles
 * from the old content widget, schedules that widget for deletion and fills a new one under up to
 * three headings. The "Clear All" link goes the other way, passing its click through clearAll() to
 * OutputListController.
 */
#include "screens/output_list/output_sections.h"

#include <QHBoxLayout>
#include <QHash>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "providers/task_base.h"
#include "screens/output_list/output_list_controller.h"
#include "theme.h"
#include "widgets/output_widgets/output_list_tile.h"
#include "widgets/small_heading.h"
#include "widgets/text_label.h"

namespace {

constexpr double kHeadingSize = 17;

// "Clear All": accent text that runs its action on a click.
class ClearAllLink : public TextLabel {
 public:
  ClearAllLink(std::function<void()> onTap, QWidget* parent = nullptr)
      : TextLabel(QStringLiteral("Clear All"), TextStyle{14, 500, 0, std::nullopt},
                  [](const Fh&) { return QColor::fromRgba(kAccentColor); }, parent),
        _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("clearAllLink"));
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override { _pressed = event->button() == Qt::LeftButton; }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A click counts when the left button went down here and comes up inside the link; dragging
    // off before releasing cancels it.
    const bool tap = _pressed && rect().contains(event->position().toPoint());
    _pressed = false;
    // The action runs last, after _pressed is reset, because it may lead to a rebuild that retires
    // this link.
    if (tap && _onTap) _onTap();
  }

 private:
  std::function<void()> _onTap;
  bool _pressed = false;
};

SmallHeading* heading(const QString& text) {
  auto* label = new SmallHeading(text, QMargins(0, 16, 0, 6), kHeadingSize);
  label->setObjectName(QStringLiteral("sectionHeading"));
  return label;
}

}  // namespace

OutputSections::OutputSections(TaskProviderBase* provider, QWidget* parent)
    : QWidget(parent), _provider(provider), _layout(new QVBoxLayout(this)) {
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(0);
  if (provider) provider->connectKeyedView(this, QStringLiteral("outputList"), [this] { rebuild(); });
  rebuild();
}

void OutputSections::rebuild() {
  ++_rebuilds;
  // A waiting or ended row whose record did not change moves to the new block as it is: with a
  // long queue, making every row again on each status would hold the window for a while.
  QHash<QString, OutputListTile*> keptTiles;
  // Running rows are left out, so the running task gets a new tile each time.
  for (OutputListTile* tile : rows()) {
    if (tile->rowKind() != OutputListTile::RowKind::running) keptTiles.insert(tile->outputFile().id, tile);
  }
  const auto tileFor = [&](const OutputFile& record) {
    // take() removes the tile from the map, so one tile can't be placed twice. If the id matches
    // but the row kind or the record's JSON differs, the tile stays in the old block and is
    // deleted with it.
    OutputListTile* tile = keptTiles.take(record.id);
    if (tile && tile->rowKind() == OutputListTile::rowKindOf(record.status) &&
        tile->outputFile().toJson() == record.toJson()) {
      return tile;
    }
    return new OutputListTile(record, nullptr, {}, _provider.data());
  };
  if (_content) {
    _content->hide();
    // Deletion waits for the event loop: the kept tiles are still children of the old block here,
    // and deleting it at once would destroy them before addWidget() below moves them out.
    _content->deleteLater();
    _content = nullptr;
  }
  _content = new QWidget(this);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (_provider) {
    TaskProviderBase* provider = _provider.data();
    const OutputListController::Sections sections = OutputListController::sectionsOf(*provider);
    if (sections.running) {
      column->addWidget(heading(QStringLiteral("Currently Running")));
      column->addWidget(new OutputListTile(*sections.running, nullptr, {}, provider));
    }
    if (!sections.queued.isEmpty()) {
      column->addWidget(heading(QStringLiteral("In Queue")));
      for (const auto& record : sections.queued) column->addWidget(tileFor(*record));
    }
    if (!sections.runAgain.isEmpty()) {
      auto* line = new QWidget;
      auto* row = new QHBoxLayout(line);
      row->setContentsMargins(0, 0, 0, 0);
      row->addWidget(heading(QStringLiteral("Run Again?")), 1, Qt::AlignBottom);
      auto* link = new ClearAllLink([this] { clearAll(); });
      link->setInset(QMargins(0, 16, 0, 6));
      row->addWidget(link, 0, Qt::AlignBottom);
      column->addWidget(line);
      for (const auto& record : sections.runAgain) column->addWidget(tileFor(*record));
    }
  }
  _layout->addWidget(_content);
  _content->show();
  updateGeometry();
}

QList<OutputListTile*> OutputSections::rows() const {
  if (!_content) return {};
  return _content->findChildren<OutputListTile*>(QString(), Qt::FindChildrenRecursively);
}

void OutputSections::clearAll() {
  if (!_provider) return;
  OutputListController::clearAll(*_provider);
}
