/*
 * Shows one opened file with the tools that fit its kind. An indicator stands in until the state
 * has loaded the file; rebuild() then builds either the error view or the loaded view, once. Later
 * changes replace just the action row, which holds the trim or edit controls, so open tool rows
 * and their panels stay as they are. Tool rows call back for their panel when opened and hand
 * "Start" to the state. The trim and image editors report through callbacks that hold the dialog
 * weakly, since it may be gone by then.
 */
#include "screens/opened_file/opened_file_dialog.h"

#include <exception>
#include <memory>
#include <utility>

#include <QFileInfo>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "providers/task_provider.h"
#include "providers/tools/video/video_tool_frame.h"
#include "screens/audio/audio_converter_in_options.h"
#include "screens/audio/audio_waveform_video_in_options.h"
#include "screens/image/gif_image_compressor.h"
#include "screens/image/image_compressor.h"
#include "screens/image/image_converter_in_options.h"
#include "screens/image/image_resizer.h"
#include "screens/opened_file/accordion.h"
#include "screens/video/video_audio_extractor_in_options.h"
#include "screens/video/video_change_speed_in_options.h"
#include "screens/video/video_compressor_in_options.h"
#include "screens/video/video_converter_in_options.h"
#include "screens/video/video_file_rotate_in_options.h"
#include "screens/video/video_gif_maker_in_options.h"
#include "screens/video/video_resizer_in_options.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/window.h"
#include "widgets/activity_indicator.h"
#include "widgets/dialog_box.h"
#include "widgets/editor_registry.h"
#include "widgets/hover_icon_button.h"
#include "widgets/icon_view.h"
#include "widgets/input_file_tile.h"
#include "widgets/input_tile_parts.h"
#include "widgets/sheet.h"
#include "widgets/small_heading.h"
#include "widgets/text_label.h"
#include "widgets/toast.h"
#include "widgets/trim_opener.h"

namespace {

using FileType = OpenedFileDialogState::FileType;
using Duration = OpenedFileDialogState::Duration;

constexpr QRgb kErrorRed = 0xFFF44336;
constexpr int kDialogInset = 20;

// A chip that cannot do anything yet: faded, with the reason as its tooltip.
void disableChip(TileChip* chip, const QString& reason) {
  // A disabled widget still shows its tooltip in Qt, so the reason stays readable although the
  // chip takes no clicks.
  chip->setEnabled(false);
  chip->setToolTip(reason);
  auto* fade = new QGraphicsOpacityEffect(chip);
  fade->setOpacity(0.5);
  chip->setGraphicsEffect(fade);
}

// The view-only tile of an input: no selection, no remove, no start, no options.
template <class Tile>
QWidget* viewOnlyTile(typename Tile::File file) {
  // Tile supplies its own File and Params types. File cannot be deduced from the argument, so
  // callers name the tile, as in viewOnlyTile<InputVideoFileTile>(...).
  typename Tile::Params params;
  params.file = std::move(file);
  params.isSelected = false;
  // The callbacks are functions that do nothing, not unset ones: calling an empty std::function
  // throws.
  params.onSelect = [](bool) {};
  params.onRemove = [] {};
  params.onStart = [] {};
  params.selectable = false;
  params.showStart = false;
  params.hasOptions = false;
  params.viewOnly = true;
  params.onClearOptions = [](const typename Tile::File&) {};
  auto* tile = new Tile(std::move(params));
  tile->setObjectName(QStringLiteral("openedFileTile"));
  return tile;
}

// The trim editor's Done: the range is the dialog's (the whole file clears it), the editor
// closes, then the window goes back to its normal size. A dialog gone meanwhile is left alone.
QCoro::Task<void> finishTrim(QPointer<OpenedFileDialog> dialog, std::shared_ptr<QPointer<QWidget>> editor,
                             std::optional<TrimRange::Range> range) {
  // The parameters are taken by value because they must live in the coroutine across the wait
  // below. The dialog is a weak pointer, checked before each use.
  if (dialog) {
    if (range) {
      dialog->state().setTrim(range->start, range->end);
    } else {
      dialog->state().clearTrim();
    }
  }
  // The editor goes before the window's animated resize, so it is not seen squeezed meanwhile.
  if (*editor) closeDialog(editor->data());
  // A failed resize is kept and reported after the handler, so it does not skip the rebuild at the
  // end.
  std::exception_ptr failure;
  try {
    QCoro::Task<void> resizing = toNormalSize();
    co_await std::move(resizing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) ErrorCatcher::instance().reportException(failure);
  // Checked again because the dialog may have been destroyed while the resize was awaited. The
  // rebuild shows the new range, or its absence, in the action row.
  if (dialog) dialog->rebuild();
}

}  // namespace

// Without an explicit provider, the one belonging to the parent is used. The state is a QObject
// child of the dialog and is deleted with it.
OpenedFileDialog::OpenedFileDialog(QString filepath, TaskProvider* provider, QWidget* parent)
    : QWidget(parent),
      _state(new OpenedFileDialogState(std::move(filepath), provider ? provider : TaskProvider::of(parent), this)) {
  setObjectName(QStringLiteral("openedFileDialog"));
  _column = new QVBoxLayout(this);
  _column->setContentsMargins(kDialogInset, kDialogInset, kDialogInset, kDialogInset);
  _column->setSpacing(0);
  _indicator = new ActivityIndicator(10, QColor::fromRgba(kAccentColor));
  _column->addWidget(_indicator, 1, Qt::AlignCenter);
  // Connected before the load starts, so no change signalled during loading is missed.
  connect(_state, &OpenedFileDialogState::changed, this, &OpenedFileDialog::rebuild);
  runUnawaited(_state->loadFile());
}

OpenedFileDialog::~OpenedFileDialog() = default;

// Finds a row by its exact title; the result is null when none matches, and also before the loaded
// view has been built.
Accordion* OpenedFileDialog::toolRow(const QString& title) const {
  for (Accordion* row : _rows) {
    if (row->title() == title) return row;
  }
  return nullptr;
}

void OpenedFileDialog::rebuild() {
  // Changes signalled during the load are ignored, which leaves the indicator in place.
  if (_state->isLoading) return;
  if (_built) {
    rebuildActionRow();
    return;
  }
  // Set before the views are built, so a change arriving during the build can refresh the action
  // row but cannot build everything twice.
  _built = true;
  // Deleting the widget also takes it out of the column, which must be empty before the views add
  // their own parts.
  delete _indicator;
  _indicator = nullptr;
  if (_state->loadError) {
    buildFailed();
  } else {
    buildLoaded();
  }
}

void OpenedFileDialog::buildFailed() {
  // Equal stretches here and at the end hold the message in the vertical middle.
  _column->addStretch(1);
  auto* icon = new IconView(StockIcon::error, 32, [](const Fh&) { return QColor::fromRgba(kErrorRed); });
  _column->addWidget(icon, 0, Qt::AlignHCenter);
  _column->addSpacing(12);
  // Needs loadError to have a value; rebuild() checks that before it chooses this view.
  _errorText =
      new TextLabel(*_state->loadError, TextStyle{15, 500, 0, std::nullopt}, [](const Fh& set) { return set.text; });
  _errorText->setObjectName(QStringLiteral("loadError"));
  _errorText->setAlignment(Qt::AlignCenter);
  _column->addWidget(_errorText);
  _column->addSpacing(6);
  auto* name = new TextLabel(QFileInfo(_state->filepath).fileName(), TextStyle{12, 400, 0, std::nullopt},
                             [](const Fh& set) { return set.secondaryText; });
  name->setObjectName(QStringLiteral("loadErrorFile"));
  name->setAlignment(Qt::AlignCenter);
  name->setWordWrap(true);
  _column->addWidget(name);
  _column->addStretch(1);
}

// Returns null for a file of no known kind, and the loaded view then leaves out the whole upper
// section. A GIF uses the same tile and record as other images.
QWidget* OpenedFileDialog::buildTile() {
  if (!_state->fileType) return nullptr;
  switch (*_state->fileType) {
    case FileType::video:
      return viewOnlyTile<InputVideoFileTile>(_state->inputVideo);
    case FileType::audio:
      return viewOnlyTile<InputAudioFileTile>(_state->inputAudio);
    case FileType::image:
    case FileType::gif:
      return viewOnlyTile<InputImageFileTile>(_state->inputImage);
  }
  return nullptr;
}

void OpenedFileDialog::buildLoaded() {
  // The fixed upper section: the file and its trim or edit row.
  _tile = buildTile();
  if (_tile) {
    // A message about the file leaves the file's name and facts in view.
    _tile->setProperty(Toast::kKeepClear, true);
    _column->addWidget(_tile);
    // A layout of its own marks the place of the action row, so each replacement lands between the
    // tile and the gap below rather than at the end of the column.
    _actionRowBox = new QVBoxLayout;
    _actionRowBox->setContentsMargins(0, 0, 0, 0);
    _column->addLayout(_actionRowBox);
    rebuildActionRow();
    _column->addSpacing(16);
  }

  // The scrolling section: the kind's heading and its tool rows.
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("toolRows"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // The content is resized to the viewport's width, so the rows scroll vertically and never
  // sideways.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* list = new QVBoxLayout(content);
  list->setContentsMargins(0, 0, 10, 0);  // clear of the scroll bar
  list->setSpacing(0);
  _heading = new SmallHeading(OpenedFileDialogState::toolsHeadingOf(_state->fileType).toUpper(), {}, 13);
  _heading->setObjectName(QStringLiteral("toolsHeading"));
  list->addWidget(_heading);
  list->addSpacing(4);
  if (_state->fileType) {
    for (const OpenedFileDialogState::ToolRow& tool : OpenedFileDialogState::toolRowsOf(*_state->fileType)) {
      // The callbacks below outlive this loop, so they copy the task value instead of holding on
      // to the `tool` reference.
      const TaskFrom from = tool.from;
      const QPointer<OpenedFileDialog> self(this);
      // No panel is made here: the first function runs when the row opens or rebuilds its panel.
      // Both callbacks do nothing once the dialog is gone.
      auto* accordion = new Accordion(
          tool.title, [self, from]() -> QWidget* { return self ? self->buildPanel(from) : nullptr; }, tool.icon,
          [self, from] {
            if (self) self->_state->start(from, self);
          });
      _rows << accordion;
      list->addWidget(accordion);
    }
  }
  // Takes up the spare height, so a short list of rows stays at the top instead of spreading out.
  list->addStretch(1);
  scroll->setWidget(content);
  // setWidget makes the content fill itself with the palette; the card's colour shows through.
  content->setAutoFillBackground(false);
  scroll->setAutoFillBackground(false);
  _column->addWidget(scroll, 1);
}

void OpenedFileDialog::rebuildActionRow() {
  // The box exists only when a tile was built, and a tile needs a file type. Past this check
  // fileType therefore has a value, which the dereference below relies on.
  if (!_actionRowBox) return;
  if (_actionRow) {
    // The old row may hold the control whose tap led here.
    _actionRow->hide();
    _actionRow->deleteLater();
  }
  // These point into the outgoing row, which is deleted soon. They are cleared first because a new
  // row fills only some of them: without a trim, for example, there is no clear button and no
  // range text.
  _chip = nullptr;
  _trimText = nullptr;
  _clearTrim = nullptr;
  _editSummary = nullptr;
  _actionRow = new QWidget;
  _actionRow->setObjectName(QStringLiteral("openedFileActions"));
  auto* row = new QHBoxLayout(_actionRow);
  row->setContentsMargins(0, 8, 0, 0);
  row->setSpacing(0);
  const QPointer<OpenedFileDialog> self(this);
  const FileType type = *_state->fileType;
  if (type == FileType::video || type == FileType::audio) {
    // The range text dereferences both trim ends, so it is built only while a trim is set.
    if (_state->hasTrim()) {
      HoverIconButton::Options close;
      close.icon = StockIcon::close;
      close.iconSize = 14;
      close.height = 16;
      close.width = 16;
      close.backgroundColor = ThemedColor(QColor(Qt::transparent));
      close.hoverColor = ThemedColor(QColor::fromRgba(kErrorRed));
      close.iconColor = ThemedColor([](const Fh& set) { return set.secondaryText; });
      close.hoverIconColor = ThemedColor(QColor(Qt::white));
      close.onTap = [self] {
        if (self) self->_state->clearTrim();
      };
      _clearTrim = new HoverIconButton(std::move(close));
      _clearTrim->setObjectName(QStringLiteral("clearTrim"));
      row->addWidget(_clearTrim, 0, Qt::AlignVCenter);
      _trimText =
          new TextLabel(VideoToolFrame::trimRangeText(*_state->trimStart, *_state->trimEnd),
                        TextStyle{12, 400, -0.3, std::nullopt}, [](const Fh& set) { return set.secondaryText; });
      _trimText->setObjectName(QStringLiteral("trimRangeText"));
      row->addWidget(_trimText, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    _chip = new TileChip(Icon::code(60254), QStringLiteral("Trim"), [self] {
      if (self) self->openTrim();
    });
    // Video and audio have separate trim openers, and one may be available without the other. The
    // chip is shown either way, faded with that opener's own reason if it cannot open.
    const bool available = type == FileType::video ? VideoTrimOpener::isAvailable() : AudioTrimOpener::isAvailable();
    if (!available) {
      disableChip(_chip,
                  type == FileType::video ? VideoTrimOpener::notAvailableText() : AudioTrimOpener::notAvailableText());
    }
    row->addWidget(_chip);
  } else {
    // Reads the edits from the image record each time the row is built, which is how the summary
    // catches up after the editor has changed that record.
    _editSummary = new TextLabel(OpenedFileDialogState::getEditInfo(*_state->inputImage),
                                 TextStyle{12, 400, 0, std::nullopt}, [](const Fh& set) { return set.secondaryText; });
    _editSummary->setObjectName(QStringLiteral("editSummary"));
    row->addWidget(_editSummary, 0, Qt::AlignVCenter);
    row->addStretch(1);
    _chip = new TileChip(Icon::code(983850), QStringLiteral("Edit"), [self] {
      if (self) self->openEditor();
    });
    // The editor is present only after registerImageEditor() has installed its factory; until then
    // the chip is faded.
    if (!EditorRegistry::instance().hasImageEditor()) disableChip(_chip, EditorRegistry::notAvailableText());
    row->addWidget(_chip);
  }
  _actionRowBox->addWidget(_actionRow);
}

QWidget* OpenedFileDialog::buildPanel(TaskFrom from) {
  // The panels are created with a null parent, so the provider is handed over explicitly. The
  // row's layout gives each panel its parent when it is inserted.
  TaskProvider* provider = _state->provider();
  // The panel follows its options itself.
  const std::function<void()> onChanged;
  // Panels receive the same shared record as the tile, not a copy, so the options set in a panel
  // belong to the file shown above.
  const std::shared_ptr<InputVideo>& video = _state->inputVideo;
  const std::shared_ptr<InputAudio>& audio = _state->inputAudio;
  const std::shared_ptr<InputImage>& image = _state->inputImage;
  switch (from) {
    case TaskFrom::videoCompressor:
      return new VideoCompressorInOptions(video, onChanged, nullptr, provider);
    case TaskFrom::videoConverter:
      return new VideoConverterInOptions(video, onChanged, nullptr, provider);
    case TaskFrom::videoResizer:
      return new VideoResizerInOptions(video, onChanged, nullptr, provider);
    case TaskFrom::videoFlipRotate:
      return new VideoFileRotateInOptions(video, onChanged, nullptr, provider);
    case TaskFrom::videoChangeSpeed:
      return new VideoChangeSpeedInOptions(video, onChanged, nullptr, provider);
    case TaskFrom::gifMaker:
      return new VideoGifMakerInOptions(video, onChanged, nullptr, provider);
    case TaskFrom::audioExtractor:
      return new VideoAudioExtractorInOptions(video, onChanged, nullptr, provider);
    case TaskFrom::audioConverter:
      return new AudioConverterInOptions(audio, onChanged, nullptr, provider);
    case TaskFrom::audioWaveformVideo:
      return new AudioWaveformVideoInOptions(audio, onChanged, nullptr, provider);
    case TaskFrom::imageConverter:
      return new ImageConverterInOptions(image, onChanged, nullptr, provider);
    case TaskFrom::imageCompressor:
      return new ImageCompressorInOptions(image, onChanged, nullptr, provider);
    case TaskFrom::imageResizer:
      return new ImageResizerInOptions(image, onChanged, nullptr, provider);
    case TaskFrom::gifCompressor:
      return new ImageGifCompressorInOptions(image, onChanged, nullptr, provider);
    // Tasks with no panel here, such as imageCropFlipRotate, give null, which the row accepts by
    // showing no panel.
    default:
      return nullptr;
  }
}

void OpenedFileDialog::openTrim() {
  const std::optional<FileType> type = _state->fileType;
  // An empty optional differs from both values, so a file of unknown kind returns here as well.
  if (type != FileType::video && type != FileType::audio) return;
  const Duration fileDuration = _state->fileDuration();
  // The editor opens on the current trim or else on the whole file: a 60 s file starts at 0 to 60,
  // and one trimmed to 10 to 20 reopens with those ends.
  const Duration start = _state->hasTrim() ? *_state->trimStart : Duration(0);
  const Duration end = _state->hasTrim() ? *_state->trimEnd : fileDuration;
  // The callback has to close a page that does not exist until create() returns. Both share this
  // holder, which is filled in afterwards; the inner QPointer turns null if the page is destroyed
  // first.
  auto editor = std::make_shared<QPointer<QWidget>>();
  auto onTrimmed = [self = QPointer<OpenedFileDialog>(this), editor](std::optional<TrimRange::Range> range) {
    runUnawaited(finishTrim(self, editor, range));
  };
  // Both openers take the end before the start. The two share a type, so swapping them would still
  // compile.
  QWidget* page =
      type == FileType::video
          ? VideoTrimOpener::create(QStringLiteral("Trim video"), _state->filepath, fileDuration, end, start, onTrimmed)
          : AudioTrimOpener::create(QStringLiteral("Trim audio"), _state->filepath, fileDuration, end, start, onTrimmed,
                                    _state->inputAudio->coverPath);
  // No page means nothing to show, and the dialog stays as it was.
  if (!page) return;
  *editor = page;
  // Not awaited: the outcome arrives through onTrimmed, whose finishTrim() stores the range and
  // closes the page.
  runUnawaited(showSheet(this, page));
}

void OpenedFileDialog::openEditor() {
  if (!_state->inputImage) return;
  // The editor may outlast the dialog, so its callback holds a weak pointer and skips the rebuild
  // if the dialog has gone.
  const QPointer<OpenedFileDialog> self(this);
  // The editor writes the record's crops, flips and rotation before it calls back.
  EditorRegistry::instance().openImageEditor(this, _state->inputImage, [self] {
    if (self) self->rebuild();
  });
}
