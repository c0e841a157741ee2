/*
 * Builds one output row from its own copy of a task record. The constructor turns the record's
 * status into a row kind, and that kind picks the file name, the status text and the button at the
 * right end. The static functions make those choices from their arguments and ToolCatalogue alone,
 * so they can be called without a row. The kind is set once, so a changed status needs a new row;
 * only the progress view goes on changing by itself. The buttons call cancel, retry and
 * cancelRunning, which look up the state holder at the moment of the press.
 */
#include "widgets/output_widgets/output_list_tile.h"

#include <algorithm>
#include <cmath>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "models/tool_catalogue.h"
#include "providers/task_base.h"
#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/hover_icon_button.h"
#include "widgets/icons.h"
#include "widgets/output_widgets/file_name_label.h"
#include "widgets/output_widgets/output_file_popup.h"
#include "widgets/output_widgets/output_progress_view.h"
#include "widgets/output_widgets/output_summary_registry.h"
#include "widgets/text_label.h"
#include "widgets/thumbnail_view.h"

namespace {

constexpr QRgb kCancelledColor = 0xFFDC8647;
// Used twice: for the "Failed" text and as the hover background of the close button.
constexpr QRgb kRed = 0xFFF44336;
constexpr int kTileGap = 16;
constexpr int kRowPadding = 6;

QColor secondary(const Fh& set) { return set.secondaryText; }

// The button is returned without a parent, so the caller must add it to a layout, which hands it
// to the row's widget. The callbacks capture the row by `this`; being a descendant of the row, the
// button does not outlive it.
HoverIconButton* closeButton(std::function<void()> onTap) {
  HoverIconButton::Options options;
  options.icon = StockIcon::close;
  options.onTap = std::move(onTap);
  options.iconSize = 18;
  options.inset = QMargins(1, 1, 1, 1);
  options.height = 22;
  options.width = 22;
  options.backgroundColor = ThemedColor(QColor(Qt::transparent));
  options.hoverColor = ThemedColor(QColor::fromRgba(kRed));
  options.iconColor = ThemedColor(secondary);
  options.hoverIconColor = ThemedColor(QColor(Qt::white));
  return new HoverIconButton(std::move(options));
}

HoverIconButton* replayButton(std::function<void()> onTap) {
  HoverIconButton::Options options;
  options.icon = StockIcon::replay;
  options.onTap = std::move(onTap);
  options.iconSize = 18;
  options.inset = QMargins(3, 3, 3, 3);
  options.height = 18;
  options.width = 18;
  options.backgroundColor = ThemedColor(QColor(Qt::transparent));
  options.hoverColor = ThemedColor([](const Fh& set) { return set.surface; });
  options.iconColor = ThemedColor(secondary);
  options.hoverIconColor = ThemedColor([](const Fh& set) { return set.text; });
  return new HoverIconButton(std::move(options));
}

// A file name of at most kTileNameChars characters: a longer one keeps its start and its end
// (counter and extension) around "…".
constexpr qsizetype kTileNameChars = 40;

// With the limit of 40 the tail is 13 and the start 26, which makes 40 with the ellipsis: a name
// of 50 characters keeps its first 26 and last 13. Shorter names have already returned, so `start`
// and `end` are not empty when their edge characters are read. Dropping half a pair only makes the
// result shorter, down to 38.
QString tileShortName(const QString& name) {
  if (name.size() <= kTileNameChars) return name;
  const qsizetype tail = kTileNameChars / 3;
  QString start = name.left(kTileNameChars - tail - 1);
  QString end = name.right(tail);
  // Never half of a character written as a surrogate pair.
  if (start.back().isHighSurrogate()) start.chop(1);
  if (end.front().isLowSurrogate()) end.remove(0, 1);
  return start + QStringLiteral("…") + end;
}

// The row's layout has no spacing of its own, so each distance is one of these boxes. A height of
// 1 keeps it from making the row taller.
QWidget* gap(int width) {
  auto* box = new QWidget;
  box->setFixedSize(width, 1);
  return box;
}

}  // namespace

// ---- Tables ----

OutputListTile::RowKind OutputListTile::rowKindOf(OutputStatus status) {
  switch (status) {
    case OutputStatus::success:
      return RowKind::success;
    case OutputStatus::cancelled:
      return RowKind::cancelled;
    case OutputStatus::failed:
      return RowKind::failed;
    case OutputStatus::running:
      return RowKind::running;
    // A status not named above gets the queued look and with it the cancel button. Because of this
    // default the compiler does not point out a newly added status, so give it a case here if it
    // needs another look.
    default:
      return RowKind::queued;
  }
}

OutputListTile::RowAction OutputListTile::actionOf(RowKind kind) {
  switch (kind) {
    case RowKind::success:
      return RowAction::menu;
    case RowKind::cancelled:
    case RowKind::failed:
      return RowAction::retry;
    case RowKind::running:
      return RowAction::none;
    case RowKind::queued:
      return RowAction::cancel;
  }
  // Reached only by a value outside the enum, since each kind returns above.
  return RowAction::none;
}

bool OutputListTile::isPending(OutputStatus status) { return status != OutputStatus::success; }

bool OutputListTile::passesOnDelete(RowKind kind) { return kind == RowKind::success; }

QString OutputListTile::statusMessageOf(TaskFrom from) {
  const ToolInfo* row = ToolCatalogue::find(from);
  return row ? row->runningText : QStringLiteral("Processing...");
}

QString OutputListTile::percentText(double percentage) {
  // Rounds to two decimals, then trims zeros: 42.168 becomes "42.17", 12.5 goes from "12.50" to
  // "12.5", and 7 goes from "7.00" to "7.0", where the point before the last zero ends the loop.
  double rounded = std::round(percentage * 100) / 100;
  // A tiny negative such as -0.001 rounds to negative zero, which equals 0, so this assignment
  // drops its sign.
  if (rounded == 0) rounded = 0;  // no "-0.0"
  QString text = QString::number(rounded, 'f', 2);
  // Shortest form, but one decimal stays.
  while (text.endsWith(QLatin1Char('0')) && text.at(text.size() - 2) != QLatin1Char('.')) text.chop(1);
  return text;
}

OutputListTile::ThumbnailKind OutputListTile::thumbnailKindOf(const OutputFile& file) {
  const ToolInfo* row = ToolCatalogue::find(file.from);
  // The kind follows what the tool produces, whatever the row's status; an origin the catalogue
  // does not know is shown as video.
  if (!row) return ThumbnailKind::video;
  switch (row->outputKind) {
    case OutputKind::image:
      return ThumbnailKind::image;
    case OutputKind::audio:
      return ThumbnailKind::audio;
    case OutputKind::video:
      return ThumbnailKind::video;
  }
  return ThumbnailKind::video;
}

// Only a missing output path falls back to the input; one that is set is used as it is.
QString OutputListTile::picturePathOf(const OutputFile& file) { return file.outputPath.value_or(file.inputPath); }

QString OutputListTile::fileNameOf(const OutputFile& file) {
  const RowKind kind = rowKindOf(file.status);
  // These rows name the input even if the record already carries an output path.
  if (kind == RowKind::running || kind == RowKind::queued) return QFileInfo(file.inputPath).fileName();
  return QFileInfo(picturePathOf(file)).fileName();
}

QString OutputListTile::reasonTextOf(const OutputFile& file) {
  if (!file.failReason) return {};
  QString text = *file.failReason;
  // Tools name files by their whole paths, which fill the row before the cause is said.
  QStringList paths{file.inputPath, file.outputPath.value_or(QString())};
  // The longer path goes first because one may begin with the other. With /v/a and /v/a/b.mp4,
  // replacing /v/a first would leave "a/b.mp4", and the longer path would no longer be found.
  std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
  for (const QString& path : paths) {
    // The slash test also skips the empty string that stands for a missing output path; replacing
    // an empty string would insert the name around every character of the reason.
    if (path.contains(QLatin1Char('/'))) text.replace(path, tileShortName(QFileInfo(path).fileName()));
  }
  return text.replace(QLatin1Char('\n'), QStringLiteral(" · "));
}

// ---- The row ----

OutputListTile::OutputListTile(OutputFile outputFile, QWidget* leading, std::function<void()> onDelete,
                               TaskProviderBase* provider, QWidget* parent)
    : QWidget(parent), _outputFile(std::move(outputFile)), _kind(rowKindOf(_outputFile.status)),
      _provider(provider), _leading(leading) {
  // Qt then fills no background behind the row, and paintEvent draws only the bottom line, so what
  // lies behind shows through.
  setAttribute(Qt::WA_NoSystemBackground);
  auto* column = new QVBoxLayout(this);
  // The bottom line is drawn inside the lower padding.
  column->setContentsMargins(0, kRowPadding, 0, kRowPadding + 1);
  column->setSpacing(0);
  column->addWidget(buildBody(passesOnDelete(_kind) ? std::move(onDelete) : std::function<void()>()));
  if (_kind == RowKind::running) {
    TaskProviderBase* holder = this->provider();
    // A running status alone is not enough: the holder must name this very record as the running
    // one, or the row gets neither progress nor its cancel button. This is tested once, here, so
    // without an explicit provider the lookup depends on the parent passed to the constructor.
    if (holder && holder->runningId && *holder->runningId == _outputFile.id) {
      column->addWidget(buildProgressLine());
      column->addSpacing(10);
    }
  }
}

TaskProviderBase* OutputListTile::provider() const {
  // The QPointer turns null when the holder is destroyed, and the lookup then takes over. The
  // result can still be null, so test it before use.
  if (_provider) return _provider.data();
  return TaskProviderBase::of(this);
}

// Fills the row from left to right and sets the part pointers that the accessors return. It reads
// `_kind`, which must be set before. Parts made without a parent get one as they are added to a
// layout.
QWidget* OutputListTile::buildBody(std::function<void()> onDelete) {
  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("outputTileBody"));
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->setAlignment(Qt::AlignTop);

  if (_leading) row->addWidget(_leading, 0, Qt::AlignTop);
  // The gap depends on the kind, not on `_leading`: a success row has it even without a box, and
  // other rows have none.
  if (_kind == RowKind::success) row->addWidget(gap(kTileGap), 0, Qt::AlignTop);

  const QString picture = picturePathOf(_outputFile);
  switch (thumbnailKindOf(_outputFile)) {
    case ThumbnailKind::image:
      _thumbnail = new HoverImageThumbnail(picture);
      row->addWidget(_thumbnail, 0, Qt::AlignTop);
      break;
    case ThumbnailKind::audio:
      _thumbnail = new HoverAudioThumbnail(picture, QFileInfo(picture).fileName(), _outputFile.thumbnailPath);
      row->addWidget(_thumbnail, 0, Qt::AlignTop);
      // Together with the common gap below, audio rows keep 4 + 16 = 20 pixels before the texts.
      row->addWidget(gap(4), 0, Qt::AlignTop);
      break;
    case ThumbnailKind::video:
      _thumbnail = new HoverThumbnail(picture, _outputFile.thumbnailPath);
      row->addWidget(_thumbnail, 0, Qt::AlignTop);
      break;
  }
  row->addWidget(gap(kTileGap), 0, Qt::AlignTop);

  auto* texts = new QWidget;
  auto* textColumn = new QVBoxLayout(texts);
  textColumn->setContentsMargins(0, 0, 0, 0);
  textColumn->setSpacing(0);
  auto* name = new FileNameLabel(fileNameOf(_outputFile), TextStyle{14, 400, 0, std::nullopt}, 2);
  name->setObjectName(QStringLiteral("outputFileName"));
  textColumn->addWidget(name);
  textColumn->addSpacing(8);
  // Pending means not succeeded, so cancelled and failed rows get the pending form of the summary
  // too.
  _summary = OutputSummaryRegistry::instance().build(_outputFile, isPending(_outputFile.status));
  textColumn->addWidget(_summary);
  textColumn->addSpacing(10);
  if (_kind == RowKind::cancelled || _kind == RowKind::failed) {
    const bool cancelled = _kind == RowKind::cancelled;
    const QColor color = QColor::fromRgba(cancelled ? kCancelledColor : kRed);
    // The colour function ignores the set it is given, so the status keeps its colour in every
    // theme.
    auto* status = new TextLabel(cancelled ? QStringLiteral("Cancelled") : QStringLiteral("Failed"),
                                 TextStyle{12, 400, 0, std::nullopt}, [color](const Fh&) { return color; });
    status->setObjectName(QStringLiteral("outputStatusText"));
    textColumn->addWidget(status);
    if (!cancelled && _outputFile.failReason && !_outputFile.failReason->isEmpty()) {
      // The user learns why, not only that: the reason (and, for tool errors, its last lines),
      // in the text colour, readable on both colour sets, over a few lines so the cause is in
      // view; the tooltip holds all of it.
      const QString& text = *_outputFile.failReason;
      status->setToolTip(text);
      auto* reason = new FileNameLabel(reasonTextOf(_outputFile), TextStyle{12, 400, 0, std::nullopt}, kReasonLines);
      reason->setToolTip(text);
      reason->setObjectName(QStringLiteral("outputFailReason"));
      textColumn->addSpacing(4);
      textColumn->addWidget(reason);
    }
  }
  row->addWidget(texts, 1, Qt::AlignTop);

  switch (actionOf(_kind)) {
    case RowAction::menu:
      row->addWidget(gap(kTileGap), 0, Qt::AlignTop);
      _menu = new OutputFilePopup(_outputFile, std::move(onDelete));
      row->addWidget(_menu, 0, Qt::AlignTop);
      break;
    case RowAction::cancel:
      row->addWidget(gap(kTileGap), 0, Qt::AlignTop);
      _cancel = closeButton([this] { cancel(); });
      _cancel->setObjectName(QStringLiteral("cancelQueuedButton"));
      row->addWidget(_cancel, 0, Qt::AlignTop);
      break;
    case RowAction::retry:
      row->addWidget(gap(kTileGap), 0, Qt::AlignTop);
      _retry = replayButton([this] { retry(); });
      _retry->setObjectName(QStringLiteral("retryButton"));
      row->addWidget(_retry, 0, Qt::AlignTop);
      break;
    // A running row's cancel button sits in the progress line instead, beside the bar.
    case RowAction::none:
      break;
  }
  return body;
}

QWidget* OutputListTile::buildProgressLine() {
  auto* line = new QWidget(this);
  line->setObjectName(QStringLiteral("progressLine"));
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // Passing the record's last sample lets a rebuilt row resume at the known percentage instead of
  // starting as waiting.
  _progress = new OutputProgressView(_outputFile.lastStats, getStatusMessage(), provider());
  row->addWidget(_progress, 1, Qt::AlignVCenter);
  row->addWidget(gap(kTileGap));
  _runningCancel = closeButton([this] { cancelRunning(); });
  _runningCancel->setObjectName(QStringLiteral("cancelRunningButton"));
  row->addWidget(_runningCancel, 0, Qt::AlignVCenter);
  return line;
}

void OutputListTile::cancel() {
  // The queue and retry calls are made on TaskProvider, while the row holds only its base type.
  // With no holder, or one of another type, the cast gives null and the press does nothing.
  auto* holder = dynamic_cast<TaskProvider*>(provider());
  if (!holder) return;
  runUnawaited(holder->cancelTaskFromQueue(_outputFile));
}

void OutputListTile::retry() {
  auto* holder = dynamic_cast<TaskProvider*>(provider());
  if (!holder) return;
  // The window outlives this row (the sections rebuild when the retry lands).
  holder->retryTask(_outputFile, window());
}

void OutputListTile::cancelRunning() {
  // The base type is enough here, so this works with any holder, unlike cancel and retry.
  TaskProviderBase* holder = provider();
  if (!holder) return;
  // By id: if this task has already ended, the worker leaves the next one running.
  runUnawaited(holder->cancelRunningProcess(_outputFile.id));
}

void OutputListTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Fills the last pixel row: at a height of 60 the line is at y = 59, inside the 7 pixels of
  // lower margin, so no child covers it.
  p.fillRect(QRectF(0, height() - 1, width(), 1), ThemeProvider::of(this).border);
}
