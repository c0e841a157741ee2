#include "screens/video/video_tool_page.h"

#include <stdexcept>
#include <utility>

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "models/tool_catalogue.h"
#include "providers/mixins/video_mixins/video_tool_frame.h"
#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "screens/video/video_trim_opener.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/window.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/dialog_box.h"
#include "widgets/hover_icon_button.h"
#include "widgets/icons.h"
#include "widgets/input_list_sliver_app_bar.h"
#include "widgets/input_tile_parts.h"
#include "widgets/input_video_file_list.h"
#include "widgets/my_page.h"
#include "widgets/sheet.h"
#include "widgets/sub_title_text.h"
#include "widgets/text_label.h"

namespace {

constexpr QRgb kRed = 0xFFF44336;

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
  explicit TrimRangeRow(QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(QStringLiteral("trimRange"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) disableTrimChip();
    return QWidget::event(event);
  }

 private:
  void disableTrimChip() {
    if (VideoTrimOpener::isAvailable() || !parentWidget()) return;
    for (TileChip* chip : parentWidget()->findChildren<TileChip*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (chip->label() != QLatin1String("Trim") || !chip->isEnabled()) continue;
      chip->setEnabled(false);
      chip->setToolTip(VideoTrimOpener::notAvailableText());
      auto* fade = new QGraphicsOpacityEffect(chip);
      fade->setOpacity(0.5);
      chip->setGraphicsEffect(fade);
    }
  }
};

}  // namespace

VideoToolPage::VideoToolPage(TaskFrom from, TaskProvider* provider, QWidget* parent)
    : QWidget(parent), _tool(ToolCatalogue::find(from)), _provider(provider) {
  if (!_tool) throw std::invalid_argument("No tool page for this origin");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  _page = new MyPage(MyPage::Params{}, this);
  layout->addWidget(_page);
  if (_provider) {
    _provider->connectKeyedView(this, _tool->screenId, [this] { rebuild(); });
  }
}

VideoToolPage::~VideoToolPage() = default;

TaskProvider* VideoToolPage::provider() const { return _provider.data(); }

InputVideoList VideoToolPage::inputs() const {
  return _provider ? VideoToolFrame::inputsOf(*_provider, _tool->screenId) : InputVideoList{};
}

void VideoToolPage::notifyTool() {
  if (_provider) _provider->notify({_tool->screenId});
}

QWidget* VideoToolPage::optionLabel(const QString& text, double width) {
  auto* label = new SubTitleText(text, {}, 14);
  label->setFixedWidth(static_cast<int>(width));
  return label;
}

void VideoToolPage::runAction() {
  TaskProvider* state = provider();
  if (!state) return;
  const InputVideoList batch = VideoToolFrame::batchOf(selection(), inputs());
  state->addToQueue(batch, this, _tool->from);
}

void VideoToolPage::toggleSelectAll() {
  if (!_provider) return;
  selection() = VideoToolFrame::toggleSelectAll(selection(), inputs());
  notifyTool();
}

void VideoToolPage::removeSelected() {
  TaskProvider* state = provider();
  if (!state) return;
  state->removeInputVideo(selection());
  selection() = InputVideoList{};
  notifyTool();
}

void VideoToolPage::dropFiles(const QStringList& paths) {
  TaskProvider* state = provider();
  if (!state) return;
  runUnawaited(state->addInputVideos(paths, this));
}

bool VideoToolPage::trimAvailable() { return VideoTrimOpener::isAvailable(); }

void VideoToolPage::openTrim(const std::shared_ptr<InputVideo>& input) {
  if (!input || !_provider) return;
  const TrimFields trim = trimOf(*input);
  const VideoTrimOpener::Duration fileDuration = input->mediaInformation.duration();
  const QPointer<TaskProvider> state = _provider;
  const std::weak_ptr<InputVideo> weak = input;
  auto page = std::make_shared<QPointer<QWidget>>();
  // The record outlives the editor only while its input does: a removed input takes no range.
  QWidget* editor = VideoTrimOpener::create(
      QStringLiteral("Trim video"), input->path, fileDuration, trim.end->value_or(fileDuration),
      trim.start->value_or(VideoTrimOpener::Duration(0)),
      [self = QPointer<VideoToolPage>(this), state, weak, page](VideoTrimOpener::Duration start,
                                                                  VideoTrimOpener::Duration end) {
        const std::shared_ptr<InputVideo> file = weak.lock();
        if (file && state && self) {
          const TrimFields fields = self->trimOf(*file);
          *fields.start = start;
          *fields.end = end;
        }
        if (*page) closeDialog(page->data());
        if (file && state) state->notify({file->id});
        runUnawaited(toNormalSize());
      });
  if (!editor) return;
  *page = editor;
  runUnawaited(showSheet(this, editor));
}

QWidget* VideoToolPage::buildTrimRange(const std::shared_ptr<InputVideo>& input) {
  auto* row = new TrimRangeRow;
  const TrimFields trim = trimOf(*input);
  if (!*trim.start || !*trim.end) {
    row->setFixedSize(0, 0);
    return row;
  }
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const QPointer<TaskProvider> state = _provider;
  const std::weak_ptr<InputVideo> weak = input;
  HoverIconButton::Options close;
  close.icon = StockIcon::close;
  close.iconSize = 14;
  close.height = 16;
  close.width = 16;
  close.backgroundColor = ThemedColor(QColor(Qt::transparent));
  close.hoverColor = ThemedColor(QColor::fromRgba(kRed));
  close.iconColor = ThemedColor([](const Fh& set) { return set.secondaryText; });
  close.hoverIconColor = ThemedColor(QColor(Qt::white));
  close.onTap = [self = QPointer<VideoToolPage>(this), state, weak] {
    const std::shared_ptr<InputVideo> file = weak.lock();
    if (!file || !state || !self) return;
    const TrimFields fields = self->trimOf(*file);
    fields.start->reset();
    fields.end->reset();
    state->notify({file->id});
  };
  auto* button = new HoverIconButton(std::move(close));
  button->setObjectName(QStringLiteral("clearTrim"));
  layout->addWidget(button, 0, Qt::AlignVCenter);
  auto* text = new TextLabel(VideoToolFrame::trimRangeText(**trim.start, **trim.end), TextStyle{12, 400, -0.3, std::nullopt},
                             [](const Fh& set) { return set.secondaryText; });
  text->setObjectName(QStringLiteral("trimRangeText"));
  layout->addWidget(text, 0, Qt::AlignVCenter);
  layout->addSpacing(6);
  return row;
}

QList<QWidget*> VideoToolPage::buildOptions() {
  QList<QWidget*> rows = buildOptionRows();
  auto* closing = new QWidget;
  closing->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout(closing);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new DeleteOriginalFileSwitch(
      deleteOriginal(),
      [this](bool value) {
        setDeleteOriginal(value);
        notifyTool();
      },
      50, false));
  column->addSpacing(10);
  column->addWidget(new OptionsDivider);
  rows << closing;
  return rows;
}

void VideoToolPage::rebuild() {
  if (!_provider) return;
  const InputVideoList files = inputs();
  InputVideoList& selected = selection();

  InputListSliverAppBar::Params header;
  header.isSelecting = !selected.isEmpty();
  header.selectedCount = static_cast<int>(selected.size());
  header.onAddFiles = [this](const QStringList& paths) { dropFiles(paths); };
  header.allowedExtensions = ToolCatalogue::videoExtensions();
  header.allSelected = selected.size() == files.size();
  header.onToggleSelectAll = [this] { toggleSelectAll(); };
  header.onRemoveSelected = [this] { removeSelected(); };

  InputVideoFileList::Params list;
  list.files = files;
  list.selectable = true;
  list.showStart = true;
  list.optionsPanelBuilder = [this](const std::shared_ptr<InputVideo>& file) { return buildPanel(file); };
  if (trimAvailable()) list.onOpenTrim = [this](const std::shared_ptr<InputVideo>& file) { openTrim(file); };
  list.trailingBuilder = [this](const std::shared_ptr<InputVideo>& file) { return buildTrimRange(file); };
  list.onRemove = [this](const InputVideoList& removed) {
    if (TaskProvider* state = provider()) state->removeInputVideo(removed);
  };
  list.onStart = [this](const InputVideoList& started) {
    if (TaskProvider* state = provider()) state->addToQueue(started, this, _tool->from);
  };
  list.onAddFiles = [this](const QStringList& paths) { dropFiles(paths); };
  list.onChanged = [this] { notifyTool(); };
  list.selected = &selected;
  list.onClearOptions = [this](const std::shared_ptr<InputVideo>& file) {
    clearOptions(*file);
    if (_provider) _provider->notify({file->id, _tool->screenId});
  };
  list.hasOptions = [this](const std::shared_ptr<InputVideo>& file) { return hasOptions(*file); };

  if (_header) {
    _header->setParams(std::move(header));
  } else {
    _header = new InputListSliverAppBar(std::move(header));
  }
  if (_list) {
    _list->setParams(std::move(list));
  } else {
    _list = new InputVideoFileList(std::move(list));
  }

  MyPage::Params params;
  params.onFilesDropped = [this](const QStringList& paths) { dropFiles(paths); };
  params.title = _tool->title;
  params.subtitle = _tool->subtitle;
  params.actionLabel = _tool->actionLabel;
  params.onAction = [this] { runAction(); };
  params.options = buildOptions();
  params.header = _header;
  params.list = _list;
  params.actionDisabled = false;
  _page->setParams(std::move(params));
}
