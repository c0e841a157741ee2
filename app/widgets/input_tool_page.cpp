/*
 * Builds the page of a tool that works on a list of input files: a header bar, option rows, the
 * file list and an action button. InputToolPage holds what does not depend on the kind of input,
 * and InputToolPageOf adds the list, selection, queue and trim handling for video, audio and
 * image. Changes arrive by two paths: notifyStructure announces the tool's screen id, for which
 * rebuild is registered and refreshes the whole page, while notifyTool goes through the options
 * model and updates bound controls or only the option rows. Callbacks look the provider and tool
 * up again when they run, as either may be gone.
 */
#include "widgets/input_tool_page.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "models/tool_catalogue.h"
#include "providers/theme_provider.h"
#include "providers/tools/video/video_tool_frame.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/window.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/dialog_box.h"
#include "widgets/hover_icon_button.h"
#include "widgets/icons.h"
#include "widgets/input_file_tile.h"
#include "widgets/input_list_sliver_app_bar.h"
#include "widgets/input_tile_parts.h"
#include "widgets/my_page.h"
#include "widgets/pick_directory.h"
#include "widgets/sheet.h"
#include "widgets/sub_title_text.h"
#include "widgets/text_label.h"

namespace {

constexpr QRgb kPageRed = 0xFFF44336;

// The 1-point line under the option rows, in the border colour.
class OptionsDivider : public QWidget {
 public:
  explicit OptionsDivider(QWidget* parent = nullptr) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ThemeProvider::of(this).border);
  }
};

// The trim-range row, also the place where the tile's "Trim" chip learns that no trim editor
// exists yet: the row sits beside the chip in the tile's strip.
class TrimRangeRow : public QWidget {
 public:
  explicit TrimRangeRow(std::optional<QString> unavailableText, QWidget* parent = nullptr)
      : QWidget(parent), _unavailableText(std::move(unavailableText)) {
    setObjectName(QStringLiteral("trimRange"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

 protected:
  bool event(QEvent* event) override {
    // Done on showing as well as on a new parent, because the chip may join the strip after this
    // row does.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) disableTrimChip();
    return QWidget::event(event);
  }

 private:
  void disableTrimChip() {
    if (!_unavailableText || !parentWidget()) return;
    for (TileChip* chip : parentWidget()->findChildren<TileChip*>(QString(), Qt::FindDirectChildrenOnly)) {
      // Skipping a chip that is already disabled makes repeated calls harmless: it gets no second
      // effect.
      if (chip->label() != QLatin1String("Trim") || !chip->isEnabled()) continue;
      chip->setEnabled(false);
      chip->setToolTip(*_unavailableText);
      auto* fade = new QGraphicsOpacityEffect(chip);
      fade->setOpacity(0.5);
      // The chip takes ownership of the effect and deletes it along with itself.
      chip->setGraphicsEffect(fade);
    }
  }

  std::optional<QString> _unavailableText;  // set while no trim editor exists
};

}  // namespace

// ---- The page of any kind ----

InputToolPage::InputToolPage(TaskFrom from, TaskProvider* provider, QWidget* parent)
    : QWidget(parent), _tool(ToolCatalogue::find(from)), _provider(provider) {
  // Thrown here so that every other method may use _tool without a null check.
  if (!_tool) throw std::invalid_argument("No tool page for this origin");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  _page = new MyPage(MyPage::Params{}, this);
  layout->addWidget(_page);
  // Only the connection is made here; the content waits for rebuild, because build needs
  // inputCount, selectedCount and syncList from InputToolPageOf, which is not yet constructed at
  // this point.
  if (_provider) {
    _provider->connectKeyedView(this, _tool->screenId, [this] { rebuild(); });
  }
}

InputToolPage::~InputToolPage() = default;

TaskProvider* InputToolPage::provider() const { return _provider.data(); }

// The prefix has to bring its own opening bracket, since only the closing one is added: "Convert
// (" with 3 selected gives "Convert (3)". With nothing selected, or no prefix, the plain label is
// used.
QString InputToolPage::actionLabel(const ToolInfo& tool, int selectedCount) {
  if (selectedCount > 0 && !tool.selectionActionPrefix.isEmpty()) {
    return tool.selectionActionPrefix + QString::number(selectedCount) + QStringLiteral(")");
  }
  return tool.actionLabel;
}

// The empty file id marks the write as tool-wide, which optionsChanged answers by updating the
// option rows and not a single tile.
void InputToolPage::notifyTool(qsizetype field) {
  if (ToolTasks* tasks = _provider ? _provider->tool(_tool->from) : nullptr) tasks->options().announce({}, field);
}

void InputToolPage::notifyStructure() {
  if (_provider) _provider->notify({_tool->screenId});
}

void InputToolPage::watchOptions() {
  ToolTasks* tasks = _provider ? _provider->tool(_tool->from) : nullptr;
  OptionsModel* model = tasks ? &tasks->options() : nullptr;
  // Called on every build, so an unchanged model returns early and keeps its one connection;
  // otherwise the old connection is cut before the new one is made.
  if (model == _watched.data()) return;
  disconnect(_watchConnection);
  _watched = model;
  if (model) _watchConnection = connect(model, &OptionsModel::changed, this, &InputToolPage::optionsChanged);
}

// A write for one file touches only that file's tile. A tool-wide write goes to the bound controls
// first, and the rows are built anew only when the bindings report that updating in place is not
// enough.
void InputToolPage::optionsChanged(const QString& fileId, qsizetype field) {
  if (!_provider || !hasTool()) return;
  if (!fileId.isEmpty()) {
    fileOptionsChanged(fileId);
    return;
  }
  if (!_bindings.update(field)) rebuildRows();
}

void InputToolPage::rebuildRows() {
  FocusKeeper focus(_page->optionsColumn());
  // Taken before setOptions replaces the rows, because restore needs the old ones to find the
  // field that had the focus.
  const QList<QWidget*> old = _page->options();
  _page->setOptions(buildOptions());
  focus.restore(old);
}

void InputToolPage::dropFiles(const QStringList& paths) {
  if (TaskProvider* state = provider()) runUnawaited(state->addInputs(paths, this));
}

QWidget* InputToolPage::optionLabel(const QString& text, double width) {
  auto* label = new SubTitleText(text, {}, 14);
  // A long text keeps a gap to what follows it.
  constexpr int kOptionLabelGap = 10;
  // The width is a minimum: for 120, a text 80 wide gives 120, while one 130 wide gives 140.
  label->setFixedWidth(std::max(static_cast<int>(width), label->sizeHint().width() + kOptionLabelGap));
  return label;
}

// Hands back two things: the row, still without a parent, and through `layout` the box the caller
// fills. The bottom margin of 10 separates it from the next row.
QWidget* InputToolPage::optionRow(QHBoxLayout** layout) {
  auto* row = new QWidget;
  row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  *layout = new QHBoxLayout(row);
  (*layout)->setContentsMargins(0, 0, 0, 10);
  (*layout)->setSpacing(0);
  return row;
}

QWidget* InputToolPage::locationRow() {
  ToolTasks* tasks = _provider ? _provider->tool(_tool->from) : nullptr;
  QString* folder = tasks ? tasks->outputFolder() : nullptr;
  QHBoxLayout* layout = nullptr;
  QWidget* row = optionRow(&layout);
  layout->addWidget(optionLabel(QStringLiteral("File location:")));
  auto* picker = new PickDirectory(
      folder ? *folder : QString(),
      [this](const QString& value) {
        // Looked up again on each edit instead of keeping `folder`, so that an edit after the tool
        // has gone writes nothing.
        ToolTasks* state = _provider ? _provider->tool(_tool->from) : nullptr;
        if (QString* target = state ? state->outputFolder() : nullptr) *target = value;
        notifyTool();
      },
      false, 150, false);
  picker->setObjectName(QStringLiteral("folderMenu"));
  // Guarded because the binding holds no claim on the picker, which can be deleted along with its
  // row.
  const QPointer<PickDirectory> shown(picker);
  _bindings.bind(OptionsModel::kAnyField, [this, shown] {
    ToolTasks* state = _provider ? _provider->tool(_tool->from) : nullptr;
    const QString* now = state ? state->outputFolder() : nullptr;
    if (shown && now) shown->setValue(*now);
  });
  layout->addWidget(picker);
  layout->addStretch(1);
  return row;
}

QList<QWidget*> InputToolPage::buildOptions() {
  // The rows register their bindings while they are built, so the old ones must be dropped first,
  // or updates would go to controls that are being replaced.
  _bindings.clear();
  beginRows();
  QList<QWidget*> rows = buildOptionRows();
  if (!hasOutputOptions()) {
    // Each way out calls endRows, so that it always pairs with the beginRows above.
    endRows();
    return rows;
  }
  rows << locationRow();
  // The switch and the line below it share one widget, so the page treats them as a single row.
  auto* closing = new QWidget;
  closing->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout(closing);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* remove = new DeleteOriginalFileSwitch(
      deleteOriginal(),
      [this](bool value) {
        setDeleteOriginal(value);
        notifyTool();
      },
      50, false);
  bindDeleteOriginal(remove);
  column->addWidget(remove);
  column->addSpacing(10);
  column->addWidget(new OptionsDivider);
  rows << closing;
  endRows();
  return rows;
}

void InputToolPage::rebuild() {
  if (!_provider || !hasTool()) return;
  build();
}

// Collects the current state into parameters for the header, the list and the page. Header and
// list are created on the first pass and afterwards only receive new parameters, so these widgets
// survive a rebuild; the option rows are always new.
void InputToolPage::build() {
  watchOptions();
  FocusKeeper focus(_page->optionsColumn());
  // Remembered before buildOptions and setParams, since the focus is restored by comparing with
  // the rows shown until now.
  const QList<QWidget*> oldRows = _page->options();
  const int count = inputCount();
  const int selected = selectedCount();

  InputListSliverAppBar::Params header;
  header.isSelecting = selected > 0;
  header.selectedCount = selected;
  header.onAddFiles = [this](const QStringList& paths) { dropFiles(paths); };
  header.allowedExtensions = _tool->extensions();
  // A list with nothing in it has nothing selected: its box stays clear.
  header.allSelected = count > 0 && selected == count;
  header.onToggleSelectAll = [this] { toggleSelectAll(); };
  header.onRemoveSelected = [this] { removeSelected(); };
  if (_header) {
    _header->setParams(std::move(header));
  } else {
    _header = new InputListSliverAppBar(std::move(header));
  }

  MyPage::Params params;
  params.onFilesDropped = [this](const QStringList& paths) { dropFiles(paths); };
  params.title = _tool->title;
  params.subtitle = _tool->subtitle;
  params.actionLabel = actionLabel(*_tool, selected);
  params.onAction = [this] { runAction(); };
  params.options = buildOptions();
  params.header = _header;
  params.list = syncList();
  params.actionDisabled = actionDisabled();
  _page->setParams(std::move(params));
  // A field being typed in stays where the same field is built again: text, focus and cursor.
  focus.restore(oldRows);
}

// ---- The page of one kind ----

namespace {

// Picks the provider's map for an input type. The general template has no body, so a type without
// its own specialization fails to link.
template <class Input>
const std::map<QString, QList<std::shared_ptr<Input>>>& inputLists(const TaskProviderBase& state);
template <>
const std::map<QString, InputVideoList>& inputLists<InputVideo>(const TaskProviderBase& state) {
  return state.inputVideos;
}
template <>
const std::map<QString, InputAudioList>& inputLists<InputAudio>(const TaskProviderBase& state) {
  return state.inputAudios;
}
template <>
const std::map<QString, InputImageList>& inputLists<InputImage>(const TaskProviderBase& state) {
  return state.inputImages;
}

}  // namespace

// These specializations stand before the code that calls removeInputs, as the language requires a
// specialization to be declared before its first use.
template <>
void InputToolPageOf<InputVideo>::removeInputs(const List& inputs) {
  if (TaskProvider* state = provider()) state->removeInputVideo(inputs);
}
template <>
void InputToolPageOf<InputAudio>::removeInputs(const List& inputs) {
  if (TaskProvider* state = provider()) state->removeInputAudios(inputs);
}
template <>
void InputToolPageOf<InputImage>::removeInputs(const List& inputs) {
  if (TaskProvider* state = provider()) state->removeInputImages(inputs);
}

template <class Input>
typename InputToolPageOf<Input>::List InputToolPageOf<Input>::inputs() const {
  TaskProvider* state = provider();
  if (!state) return {};
  const auto& lists = inputLists<Input>(*state);
  const auto found = lists.find(tool().screenId);
  // Returns a list of its own, not a reference into the provider, so a caller can go on using it
  // while the provider's list changes. No provider and no entry for this screen both give an empty
  // list.
  return found == lists.end() ? List{} : found->second;
}

template <class Input>
int InputToolPageOf<Input>::inputCount() const {
  return static_cast<int>(inputs().size());
}

template <class Input>
int InputToolPageOf<Input>::selectedCount() {
  return static_cast<int>(selection().size());
}

template <class Input>
void InputToolPageOf<Input>::runAction() {
  TaskProvider* state = provider();
  if (!state || !hasTool()) return;
  state->addToQueue(input_list_wiring::batchOf(selection(), inputs()), this, tool().from);
}

template <class Input>
void InputToolPageOf<Input>::toggleSelectAll() {
  if (!provider() || !hasTool()) return;
  // Replaces the selection as a whole; the notification then brings the header's count, the action
  // label and the tiles up to date.
  selection() = input_list_wiring::toggleSelectAll(selection(), inputs());
  notifyStructure();
}

template <class Input>
void InputToolPageOf<Input>::removeSelected() {
  if (!provider() || !hasTool()) return;
  // The inputs are removed before the selection is emptied, because the selection is what names
  // them.
  removeInputs(selection());
  selection() = List{};
  notifyStructure();
}

// Opens the trim editor in a sheet and writes the range back when the editor reports one. An input
// whose trim fields are null cannot be trimmed and is left alone.
template <class Input>
void InputToolPageOf<Input>::openTrim(const File& input) {
  if (!input || !provider()) return;
  const TrimFields trim = trimOf(*input);
  if (!trim.start || !trim.end) return;
  const Duration fileDuration = [&] {
    // Decided per input type at compile time, so a type without media information still compiles
    // and gets a duration of 0.
    if constexpr (requires { input->mediaInformation; }) {
      return Duration(input->mediaInformation.duration());
    } else {
      return Duration(0);
    }
  }();
  const QPointer<TaskProviderBase> state = provider();
  const std::weak_ptr<Input> weak = input;
  // The callback is made before the editor exists, so it shares this box, which is filled once
  // createTrimEditor returns.
  auto page = std::make_shared<QPointer<QWidget>>();
  // The record outlives the editor only while its input does: a removed input takes no range.
  QWidget* editor = createTrimEditor(
      input, trim.start->value_or(Duration(0)), trim.end->value_or(fileDuration),
      [self = QPointer<InputToolPageOf>(this), state, weak, page](std::optional<TrimRange::Range> range) {
        const File file = weak.lock();
        if (file && state && self) {
          const TrimFields fields = self->trimOf(*file);
          // The whole file is no trim: the record is left untrimmed.
          *fields.start = range ? std::optional(range->start) : std::nullopt;
          *fields.end = range ? std::optional(range->end) : std::nullopt;
        }
        // The sheet closes and the window size is restored even if the input was removed
        // meanwhile; only the write and the notification depend on it.
        if (*page) closeDialog(page->data());
        if (file && state) state->notify({file->id});
        runUnawaited(toNormalSize());
      });
  // Without an editor there is nothing to show, so no sheet is opened.
  if (!editor) return;
  *page = editor;
  runUnawaited(showSheet(this, editor));
}

template <class Input>
QWidget* InputToolPageOf<Input>::buildTrimRange(const File& input) {
  auto* row = new TrimRangeRow(trimAvailable() ? std::nullopt : std::optional<QString>(trimUnavailableText()));
  const TrimFields trim = trimOf(*input);
  // Both ends must be set for a range to be shown; with only a start the row stays empty.
  if (!trim.start || !trim.end || !*trim.start || !*trim.end) {
    // An empty row is still returned instead of null, because its presence in the strip is what
    // disables the "Trim" chip.
    row->setFixedSize(0, 0);
    return row;
  }
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const QPointer<TaskProviderBase> state = provider();
  const std::weak_ptr<Input> weak = input;
  HoverIconButton::Options close;
  close.icon = StockIcon::close;
  close.iconSize = 14;
  close.height = 16;
  close.width = 16;
  close.backgroundColor = ThemedColor(QColor(Qt::transparent));
  close.hoverColor = ThemedColor(QColor::fromRgba(kPageRed));
  close.iconColor = ThemedColor([](const Fh& set) { return set.secondaryText; });
  close.hoverIconColor = ThemedColor(QColor(Qt::white));
  close.onTap = [self = QPointer<InputToolPageOf>(this), state, weak] {
    // The lock keeps the input alive for the whole call, so its id can still be read for the
    // notification after both ends are reset.
    const File file = weak.lock();
    if (!file || !state || !self) return;
    const TrimFields fields = self->trimOf(*file);
    fields.start->reset();
    fields.end->reset();
    state->notify({file->id});
  };
  auto* button = new HoverIconButton(std::move(close));
  button->setObjectName(QStringLiteral("clearTrim"));
  layout->addWidget(button, 0, Qt::AlignVCenter);
  // The first star follows the pointer to the record's field and the second reads the optional,
  // which the check above has shown to be set.
  auto* text = new TextLabel(VideoToolFrame::trimRangeText(**trim.start, **trim.end),
                             TextStyle{12, 400, -0.3, std::nullopt}, [](const Fh& set) { return set.secondaryText; });
  text->setObjectName(QStringLiteral("trimRangeText"));
  layout->addWidget(text, 0, Qt::AlignVCenter);
  layout->addSpacing(6);
  return row;
}

// Refreshes only the tile's mark for changed options, without a rebuild. An id that is not in the
// list, or a file without a tile at the moment, changes nothing.
template <class Input>
void InputToolPageOf<Input>::fileOptionsChanged(const QString& fileId) {
  if (!_list) return;
  for (const File& file : inputs()) {
    if (file->id != fileId) continue;
    if (InputFileTile* tile = _list->tileFor(fileId)) tile->setHasOptions(hasOptions(*file));
    return;
  }
}

template <class Input>
QWidget* InputToolPageOf<Input>::syncList() {
  const QString screenId = tool().screenId;
  typename FileList::Params list;
  list.files = inputs();
  // The list works on the page's own selection through this pointer, so tiles, header and action
  // button share one set.
  list.selected = &selection();
  list.selectable = true;
  list.showStart = true;
  list.allowedExtensions = tool().extensions();
  list.optionsPanelBuilder = [this](const File& file) { return buildPanel(file); };
  if (hasTrim()) {
    // Without an editor the open callback stays unset, yet the trailing row is still built, as it
    // greys out the chip.
    if (trimAvailable()) list.onOpenTrim = [this](const File& file) { openTrim(file); };
    list.trailingBuilder = [this](const File& file) { return buildTrimRange(file); };
  }
  list.onRemove = [this](const List& removed) { removeInputs(removed); };
  list.onStart = [this](const List& started) {
    if (TaskProvider* state = provider()) state->addToQueue(started, this, tool().from);
  };
  list.onAddFiles = [this](const QStringList& paths) { dropFiles(paths); };
  list.onChanged = [this] { notifyStructure(); };
  list.onClearOptions = [this, screenId](const File& file) {
    clearOptions(*file);
    // Both keys are announced: the file's own id for what shows that file, and the screen id for a
    // rebuild of the page.
    if (TaskProvider* state = provider()) state->notify({file->id, screenId});
  };
  list.hasOptions = [this](const File& file) { return hasOptions(*file); };
  // Comes after all the defaults, so that a page can replace any of them before the list sees
  // them.
  adjustList(list);
  if (_list) {
    _list->setParams(std::move(list));
  } else {
    _list = new FileList(std::move(list));
  }
  return _list;
}

// The member templates are defined in a source file, so other files can link only to the kinds
// instantiated here. A new kind also needs its own inputLists and removeInputs.
template class InputToolPageOf<InputVideo>;
template class InputToolPageOf<InputAudio>;
template class InputToolPageOf<InputImage>;
