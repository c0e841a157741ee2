/*
 * Builds the content of a file's tile from its parameters and builds it anew on each change: the
 * main row, an optional widget below it, and the strip with options toggle, chips, panel and clear
 * link. The base class fixes the order of the parts and asks the kind's class for the thumbnail,
 * the facts and the strip's content. The expanded state and the thumbnail outlive a rebuild; the
 * other widgets are replaced. Rebuilds come from new parameters, from the toggle and from the
 * provider's notification for the file's id. Callbacks are copied before they are called, since
 * they can lead back to setParams().
 */
#include "widgets/input_file_tile.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "models/input_audio.h"
#include "models/input_image.h"
#include "models/input_video.h"
#include "providers/task_base.h"
#include "providers/theme_provider.h"
#include "utils/helpers.h"
#include "widgets/editor_registry.h"
#include "widgets/get_edit_info.h"
#include "widgets/hover_icon_button.h"
#include "widgets/icon_view.h"
#include "widgets/input_tile_parts.h"
#include "widgets/squircle_checkbox.h"
#include "widgets/text_label.h"
#include "widgets/thumbnail_view.h"

namespace {

constexpr int kMargin = 4;  // free space above and below every tile

HoverIconButton* rowButton(Icon icon, ThemedColor hoverColor, QString tooltip, std::function<void()> onTap) {
  HoverIconButton::Options options;
  options.icon = icon;
  options.onTap = std::move(onTap);
  options.iconSize = 18;
  options.inset = QMargins(6, 6, 6, 6);
  options.height = 20;
  options.backgroundColor = ThemedColor([](const Fh& set) { return set.background; });
  options.hoverColor = std::move(hoverColor);
  options.iconColor = ThemedColor([](const Fh& set) { return withOpacity(set.text, 0.5); });
  options.hoverIconColor = QColor(Qt::white);
  options.tooltip = std::move(tooltip);
  return new HoverIconButton(options);
}

}  // namespace

// Builds no content yet: that calls virtual methods of the kind's class, so its constructor asks
// for the first build once its own members exist.
InputFileTile::InputFileTile(QString fileId, Metrics metrics, QWidget* parent)
    : QWidget(parent), _fileId(std::move(fileId)), _metrics(metrics) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, kMargin, 0, kMargin);
  layout->setSpacing(0);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void InputFileTile::setExpanded(bool expanded) {
  if (_expanded == expanded) return;
  _expanded = expanded;
  rebuild();
}

void InputFileTile::rebuild() {
  // A rebuild asked for while one is under way (a field of the old content committing as it
  // loses the focus) runs once that one is done, over the content it made.
  if (_rebuilding) {
    _rebuildAgain = true;
    return;
  }
  rebuildNow();
}

void InputFileTile::rebuildNow() {
  _rebuilding = true;
  // Hiding the old content can make a field in it commit and ask for a rebuild. rebuild() then
  // just sets the flag, and another pass follows; several requests during one pass give one more
  // pass.
  do {
    _rebuildAgain = false;
    buildContent();
  } while (_rebuildAgain);
  _rebuilding = false;
}

void InputFileTile::buildContent() {
  ++_buildCount;
  // Comes first so that a thumbnail kept from the last build shows the current file.
  syncThumbnail();
  ThumbnailView* thumbnail = thumbnailView();
  // It has to leave the old content before that is deleted, or it would be deleted along with it
  // as a child.
  thumbnail->setParent(this);  // kept across builds: its picture stays decoded
  const QPointer<QWidget> old = _content;
  // Parts that this build leaves out must read as null: setHasOptions(), for one, decides by
  // _clearLink and _stripRow.
  _checkbox = nullptr;
  _dragHandle = nullptr;
  _removeButton = nullptr;
  _startButton = nullptr;
  _name = nullptr;
  _stripRow = nullptr;
  _panel = nullptr;
  _clearLink = nullptr;
  _chip = nullptr;

  _content = new QWidget(this);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 5, 0, 1);  // the bottom line's width
  column->setSpacing(0);
  column->addWidget(buildMainRow());
  if (QWidget* below = buildBelowRow()) {
    column->addSpacing(8);
    column->addWidget(below);
  }
  if (showsStrip()) {
    column->addSpacing(8);
    column->addWidget(buildStrip());
  }
  column->addSpacing(_metrics.closingSpace);
  layout()->addWidget(_content);
  _content->show();
  // The old content may hold the control whose tap led here: it goes once that tap is over.
  if (old) {
    // Hidden at once, as the new content is already in the layout and both would otherwise show
    // until the deletion.
    old->hide();
    old->deleteLater();
  }
  updateGeometry();
  update();
}

QWidget* InputFileTile::buildMainRow() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // What counts is whether viewOnly is set, not its value: set to false, it also leaves out the
  // checkbox or handle and the two buttons.
  const bool viewOnly = _common.viewOnly.has_value();
  QPointer<InputFileTile> self(this);

  if (!viewOnly) {
    auto* leading = new QWidget;
    // As high as the thumbnail, so the checkbox or handle is centred beside the picture even when
    // the text makes the row taller.
    leading->setFixedSize(24, ThumbnailView::kHeight);
    auto* leadingLayout = new QVBoxLayout(leading);
    leadingLayout->setContentsMargins(0, 0, 0, 0);
    if (_common.selectable) {
      _checkbox = new SquircleCheckbox(_common.isSelected, [self](std::optional<bool> value) {
        if (self && self->_common.onSelect) {
          // In a list this call comes back through redraw() to setParams() on this same tile,
          // which renews the callbacks while this one is still running; the copy keeps it alive.
          // The remove and start buttons do the same.
          const auto onSelect = self->_common.onSelect;
          onSelect(value.value_or(false));
        }
      });
      leadingLayout->addWidget(_checkbox, 0, Qt::AlignCenter);
    } else {
      // No action of its own: in a reorderable list the whole row is the drag source.
      auto* handle = new IconView(StockIcon::reorder, 18, [](const Fh& set) { return set.secondaryText; });
      auto* box = new QWidget;
      box->setFixedSize(24, 24);
      auto* boxLayout = new QVBoxLayout(box);
      boxLayout->setContentsMargins(0, 0, 0, 0);
      boxLayout->addWidget(handle, 0, Qt::AlignCenter);
      _dragHandle = box;
      leadingLayout->addWidget(box, 0, Qt::AlignCenter);
    }
    layout->addWidget(leading, 0, Qt::AlignTop);
    layout->addSpacing(_metrics.leadingGap);
  }

  ThumbnailView* thumbnail = thumbnailView();
  layout->addWidget(thumbnail, 0, Qt::AlignTop);
  // Needed because setParent() in buildContent() hid it.
  thumbnail->show();
  layout->addSpacing(_metrics.thumbnailGap);

  auto* text = new QWidget;
  QSizePolicy textPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  textPolicy.setHeightForWidth(true);
  text->setSizePolicy(textPolicy);
  auto* textLayout = new QVBoxLayout(text);
  textLayout->setContentsMargins(0, 0, 0, 0);
  textLayout->setSpacing(0);
  _name = new FileNameText(QFileInfo(filePath()).fileName());
  textLayout->addWidget(_name);
  textLayout->addSpacing(5);
  auto* facts = new QHBoxLayout;
  facts->setSpacing(8);
  _facts = factTexts();
  for (const QString& fact : _facts) {
    auto* label = new TextLabel(fact, TextStyle{12, 400, 0, std::nullopt},
                                [](const Fh& set) { return set.secondaryText; });
    label->setObjectName(QStringLiteral("tileFact"));
    facts->addWidget(label);
  }
  // Takes up the spare width, so the facts stay together on the left.
  facts->addStretch(1);
  textLayout->addLayout(facts);
  layout->addWidget(text, 1, Qt::AlignTop);

  if (!viewOnly) {
    layout->addSpacing(16);
    _removeButton = rowButton(Icon::code(61093), QColor::fromRgba(0xFFF44336), QStringLiteral("Remove file"), [self] {
      if (self && self->_common.onRemove) {
        const auto onRemove = self->_common.onRemove;
        onRemove();
      }
    });
    layout->addWidget(_removeButton, 0, Qt::AlignTop);
    if (_common.showStart) {
      layout->addSpacing(5);
      _startButton = rowButton(Icon::code(57649), QColor::fromRgba(kAccentColor), QStringLiteral("Start"), [self] {
        if (self && self->_common.onStart) {
          const auto onStart = self->_common.onStart;
          onStart();
        }
      });
      layout->addWidget(_startButton, 0, Qt::AlignTop);
    }
  }
  return row;
}

QWidget* InputFileTile::makeOptionsToggle() const {
  auto* toggle = new QWidget;
  auto* layout = new QHBoxLayout(toggle);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Captured by value, so the colour is fixed for this toggle. That is enough, because
  // setExpanded() rebuilds the tile and makes a new one. The toggle has no action of its own; the
  // strip row around it takes the tap.
  const bool expanded = _expanded;
  const auto color = [expanded](const Fh& set) { return expanded ? QColor::fromRgba(kAccentColor) : set.text; };
  auto* label = new TextLabel(QStringLiteral("Individual options").toUpper(), TextStyle{11, 400, 0, std::nullopt}, color);
  label->setObjectName(QStringLiteral("individualOptionsLabel"));
  layout->addWidget(label);
  layout->addSpacing(_metrics.toggleArrowGap);
  layout->addWidget(new IconView(StockIcon::keyboardArrowDown, 18, color));
  return toggle;
}

TileChip* InputFileTile::makeChip(Icon icon, const QString& label, std::function<void()> onTap) {
  // Remembers the latest chip of a build; the three kinds make one at most.
  _chip = new TileChip(icon, label, std::move(onTap));
  return _chip;
}

// Stacks the tappable row, the panel when expanded, and the clear link. The link has to stay last,
// since setHasOptions() appends a missing one to the end of this same layout.
QWidget* InputFileTile::buildStrip() {
  auto* strip = new QWidget;
  strip->setObjectName(QStringLiteral("optionsStrip"));
  auto* layout = new QVBoxLayout(strip);
  layout->setContentsMargins(_metrics.stripIndent, 0, 0, 0);
  layout->setSpacing(0);
  layout->addSpacing(4);
  QPointer<InputFileTile> self(this);
  _stripRow = new OptionsStripRow([self] {
    if (self) self->setExpanded(!self->_expanded);
  });
  auto* row = new QHBoxLayout(_stripRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  fillStripRow(row);
  layout->addWidget(_stripRow);
  layout->addSpacing(8);
  if (_expanded) {
    // May be null, for example when the strip is there just for a trailing control; the tile is
    // then expanded without a panel.
    _panel = buildOptionsPanel();
    if (_panel) layout->addWidget(_panel);
  }
  layout->addSpacing(6);
  // Under an open panel the link's place is kept while it is hidden: the first edit, which makes
  // it appear, moves nothing below it.
  if (_common.hasOptions || _panel) {
    layout->addWidget(makeClearLink(), 0, Qt::AlignRight);
    QSizePolicy policy = _clearLink->sizePolicy();
    policy.setRetainSizeWhenHidden(_panel != nullptr);
    _clearLink->setSizePolicy(policy);
    _clearLink->setVisible(_common.hasOptions);
  }
  return strip;
}

// Changes the link without a rebuild, so an open panel keeps its widgets and the field being
// edited keeps the focus. An existing link is shown or hidden; a missing one is added when options
// appear and the tile has a strip.
void InputFileTile::setHasOptions(bool hasOptions) {
  if (_common.hasOptions == hasOptions) return;
  _common.hasOptions = hasOptions;
  // Before the first build the stored flag is enough, as buildStrip() reads it.
  if (!_content) return;
  if (_clearLink) {
    _clearLink->setVisible(hasOptions);
    return;
  }
  if (!hasOptions || !_stripRow) return;
  if (auto* strip = qobject_cast<QVBoxLayout*>(_stripRow->parentWidget()->layout())) {
    strip->addWidget(makeClearLink(), 0, Qt::AlignRight);
  }
}

ClearOptionsLink* InputFileTile::makeClearLink() {
  QPointer<InputFileTile> self(this);
  _clearLink = new ClearOptionsLink([self] {
    if (self) self->clearOptions();
  });
  return _clearLink;
}

// Finds the provider from the tile's place in the widget tree and listens for the file's id. The
// old connection is cut first, or the tile would go on rebuilding for a provider it has left. With
// no provider found it stays unconnected.
void InputFileTile::attachToProvider() {
  TaskProviderBase* found = TaskProviderBase::of(this);
  if (found == provider()) return;
  disconnect(_providerConnection);
  _provider = found;
  _providerGuard = found;
  if (!found) return;
  _providerConnection = found->connectKeyedView(this, _fileId, [this] { rebuild(); });
}

bool InputFileTile::event(QEvent* event) {
  // ParentChange is sent when the tile itself gets a parent. Show covers the case where an
  // ancestor was put into the page later, of which the tile gets no ParentChange.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) attachToProvider();
  return QWidget::event(event);
}

void InputFileTile::paintEvent(QPaintEvent*) {
  const Fh& set = ThemeProvider::of(this);
  QPainter p(this);
  // The bottom line of the tile's box, inside the free space below it.
  p.fillRect(QRect(0, height() - kMargin - 1, width(), 1), set.border);
  ThumbnailView* thumbnail = thumbnailView();
  if (thumbnail->isVisible() && thumbnail->parentWidget()) {
    // The thumbnail sits inside nested row widgets, so its position is mapped to the tile before
    // the outline is painted around it.
    const QRectF frame(QPointF(thumbnail->mapTo(this, QPoint(0, 0))), QSizeF(thumbnail->size()));
    ThumbnailView::paintOutline(p, frame, thumbnail->cornerRadius(), set.border);
  }
}

// ---- The tile of one kind ----

namespace InputFacts {

// Facts the file does not have are left out rather than shown empty: with neither resolution nor
// bit rate, the duration and the size remain.
QStringList video(const MediaInformation& info) {
  QStringList facts{DurationExtension::fmt(info.duration())};
  if (const auto resolution = info.resolution()) facts << *resolution;
  facts << formatBytes(info.fileSize());
  if (const auto bitrate = info.bitrateString()) facts << *bitrate;
  return facts;
}

QStringList audio(const MediaInformation& info) {
  QStringList facts{DurationExtension::fmt(info.duration()), formatBytes(info.fileSize())};
  if (const auto bitrate = info.bitrateString()) facts << *bitrate;
  if (info.hasAudio()) {
    if (const auto sampleRate = info.audioSampleRateString()) facts << *sampleRate;
  }
  return facts;
}

QStringList image(const InputImage& image) {
  // Taken from the record itself, not from media information: a 1920 by 1080 png reads "1920 x
  // 1080", its size, "PNG".
  return {QStringLiteral("%1 x %2").arg(image.width).arg(image.height), formatBytes(image.size),
          image.extensionName.toUpper()};
}

}  // namespace InputFacts

template <>
auto InputFileTileOf<InputVideo>::metrics() -> Metrics {
  // The values are matched to the fields of Metrics by position, so a change in the order of those
  // fields has to be followed in all three kinds.
  return Metrics{12, 10, 126, 12, 4};
}
template <>
auto InputFileTileOf<InputAudio>::metrics() -> Metrics {
  return Metrics{16, 16, 136, 24, 8};
}
template <>
auto InputFileTileOf<InputImage>::metrics() -> Metrics {
  return Metrics{12, 10, 126, 24, 8};
}

template <>
ThumbnailView* InputFileTileOf<InputVideo>::makeThumbnail(const InputVideo& file, QWidget* parent) {
  return new HoverThumbnail(file.path, file.thumbnailPath, parent);
}
template <>
ThumbnailView* InputFileTileOf<InputAudio>::makeThumbnail(const InputAudio& file, QWidget* parent) {
  return new HoverAudioThumbnail(file.path, QFileInfo(file.path).fileName(), file.coverPath, parent);
}
template <>
ThumbnailView* InputFileTileOf<InputImage>::makeThumbnail(const InputImage& file, QWidget* parent) {
  return new HoverImageThumbnail(file.path, parent);
}

template <>
void InputFileTileOf<InputVideo>::syncThumbnail() {
  // The cast relies on makeThumbnail() of the same kind having created this class; the two must be
  // changed together. The same goes for the other two kinds.
  static_cast<HoverThumbnail*>(_thumbnail)->setFile(_params.file->path, _params.file->thumbnailPath);
}
template <>
void InputFileTileOf<InputAudio>::syncThumbnail() {
  static_cast<HoverAudioThumbnail*>(_thumbnail)
      ->setFile(_params.file->path, QFileInfo(_params.file->path).fileName(), _params.file->coverPath);
}
template <>
void InputFileTileOf<InputImage>::syncThumbnail() {
  static_cast<HoverImageThumbnail*>(_thumbnail)->setFile(_params.file->path);
}

template <>
QStringList InputFileTileOf<InputVideo>::factTexts() const {
  return InputFacts::video(_params.file->mediaInformation);
}
template <>
QStringList InputFileTileOf<InputAudio>::factTexts() const {
  return InputFacts::audio(_params.file->mediaInformation);
}
template <>
QStringList InputFileTileOf<InputImage>::factTexts() const {
  return InputFacts::image(*_params.file);
}

template <>
void InputFileTileOf<InputImage>::openEditor() {
  QPointer<InputFileTileOf> self(this);
  // Copied now, because the tile may have been given another record by the time the editor calls
  // back.
  const QString id = _params.file->id;
  // The editor has written the crop, flips and rotation into the record before it calls back.
  EditorRegistry::instance().openImageEditor(this, _params.file, [self, id] {
    if (!self) return;
    // Goes through the provider instead of rebuilding directly, so whatever listens for this id is
    // updated; this tile rebuilds through its own connection and reads the edit summary anew.
    if (TaskProviderBase* provider = TaskProviderBase::of(self)) provider->notify({id});
  });
}

template <>
void InputFileTileOf<InputVideo>::addKindChips(QHBoxLayout* row) {
  row->addSpacing(6);
  row->addWidget(makeTrimChip());
  // With a toggle, fillStripRow() has already put a stretch after it and the chip ends up on the
  // right. Without one, this stretch keeps the chip on the left.
  if (!_params.optionsPanelBuilder) row->addStretch(1);
}
template <>
void InputFileTileOf<InputAudio>::addKindChips(QHBoxLayout* row) {
  // An audio tool offers the trim only beside its trim range.
  if (_params.trailingBuilder) {
    row->addSpacing(6);
    row->addWidget(makeTrimChip());
  }
  if (!_params.optionsPanelBuilder) row->addStretch(1);
}
template <>
void InputFileTileOf<InputImage>::addKindChips(QHBoxLayout* row) {
  // Placed before the summary, unlike in the other kinds, so the summary and the chip stay on the
  // right without a toggle as well.
  if (!_params.optionsPanelBuilder) row->addStretch(1);
  _editSummary = new TextLabel(getEditInfo(*_params.file), TextStyle{12, 400, 0, std::nullopt},
                               [](const Fh& set) { return set.secondaryText; });
  _editSummary->setObjectName(QStringLiteral("editSummary"));
  row->addWidget(_editSummary);
  row->addSpacing(10);
  QPointer<InputFileTileOf> self(this);
  TileChip* edit = makeChip(Icon::code(983850), QStringLiteral("Edit"), [self] {
    if (self) self->openEditor();
  });
  // Without an image editor the chip is still shown, and its tooltip gives the registry's notice.
  if (!EditorRegistry::instance().hasImageEditor()) edit->setToolTip(EditorRegistry::notAvailableText());
  row->addWidget(edit);
}

template <class Input>
InputFileTileOf<Input>::InputFileTileOf(Params params, QWidget* parent)
    : InputFileTile(params.file->id, metrics(), parent),
      _params(std::move(params)),
      _thumbnail(makeThumbnail(*_params.file, this)) {
  setCommon(_params);
  rebuild();
}

template <class Input>
void InputFileTileOf<Input>::setParams(Params params) {
  // The id given to the base at construction stays, so new parameters must be for a file with that
  // id; the list ensures this by matching tiles by id. An expanded tile stays expanded and gets a
  // newly built panel.
  _params = std::move(params);
  setCommon(_params);
  rebuild();
}

template <class Input>
QString InputFileTileOf<Input>::filePath() const {
  return _params.file->path;
}

template <class Input>
QWidget* InputFileTileOf<Input>::buildBelowRow() {
  return _params.belowRowBuilder ? _params.belowRowBuilder(_params.file) : nullptr;
}

template <class Input>
bool InputFileTileOf<Input>::showsStrip() const {
  return static_cast<bool>(_params.optionsPanelBuilder) || static_cast<bool>(_params.trailingBuilder);
}

template <class Input>
void InputFileTileOf<Input>::fillStripRow(QHBoxLayout* row) {
  // Cleared here because buildContent() resets just the base's parts; the kinds without a summary
  // leave it null.
  _editSummary = nullptr;
  if (_params.optionsPanelBuilder) {
    row->addWidget(makeOptionsToggle());
    // Pushes the trailing control and the chips to the right edge.
    row->addStretch(1);
  }
  if (_params.trailingBuilder) {
    if (QWidget* trailing = _params.trailingBuilder(_params.file)) row->addWidget(trailing);
  }
  addKindChips(row);
}

template <class Input>
TileChip* InputFileTileOf<Input>::makeTrimChip() {
  QPointer<InputFileTileOf> self(this);
  return makeChip(Icon::code(60254), QStringLiteral("Trim"), [self] {
    // Without a handler the chip is still there, but a tap does nothing.
    if (!self || !self->_params.onOpenTrim) return;
    const auto onOpenTrim = self->_params.onOpenTrim;
    onOpenTrim(self->_params.file);
  });
}

template <class Input>
QWidget* InputFileTileOf<Input>::buildOptionsPanel() {
  return _params.optionsPanelBuilder ? _params.optionsPanelBuilder(_params.file) : nullptr;
}

template <class Input>
void InputFileTileOf<Input>::clearOptions() {
  if (!_params.onClearOptions) return;
  const auto onClearOptions = _params.onClearOptions;
  onClearOptions(_params.file);
}

// Generates the three kinds whose specialisations stand above; the member bodies are in this
// source file, so a further kind needs its own line here.
template class InputFileTileOf<InputVideo>;
template class InputFileTileOf<InputAudio>;
template class InputFileTileOf<InputImage>;
