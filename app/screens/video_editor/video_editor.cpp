#include "screens/video_editor/video_editor.h"

#include <exception>
#include <utility>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QTextEdit>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/buttons_bar.h"
#include "screens/video_editor/confirm_dialog.h"
#include "screens/video_editor/editor_shortcuts.h"
#include "screens/video_editor/editor_video_player.h"
#include "screens/video_editor/nav_bar.h"
#include "screens/video_editor/playground_timeline.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/window.h"
#include "widgets/activity_indicator.h"
#include "widgets/dialog_box.h"
#include "widgets/overlay_layer.h"
#include "widgets/video_file_dropper_wrapper.h"

namespace PlaygroundUi {

namespace {

const QString kEditorKey = QStringLiteral("videoEditor");

// The centred activity indicator in the text colour of the set the page is shown in.
class LoadingView : public QWidget {
 public:
  explicit LoadingView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("editorLoading"));
    new QVBoxLayout(this);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Show || event->type() == ThemeProvider::themeChangedEventType()) place();
    return QWidget::event(event);
  }

  // Opaque: the page's sections lie under it while the playground loads.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ThemeProvider::of(this).window);
  }

 private:
  void place() {
    const QColor color = ThemeProvider::of(this).text;
    if (_indicator && _color == color) return;
    delete _indicator;
    _color = color;
    _indicator = new ActivityIndicator(10, color, this);
    static_cast<QVBoxLayout*>(layout())->addWidget(_indicator, 0, Qt::AlignCenter);
    _indicator->show();
  }

  QWidget* _indicator = nullptr;
  QColor _color;
};

}  // namespace

ShortcutHolder::ShortcutHolder(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("editorShortcuts"));
  setFixedSize(1, 1);
  setFocusPolicy(Qt::StrongFocus);
}

namespace {

// A widget that takes typed text: keys go to it, not to the shortcuts.
bool editsTextForShortcuts(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

}  // namespace

bool VideoEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
    _endTypingOnPress(static_cast<QWidget*>(watched));
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (!EditorShortcuts::isShortcutKey(key->key(), key->modifiers()) || _editor->isLoading || !isVisible()) {
    return QWidget::eventFilter(watched, event);
  }
  // Wherever the focus is on the page (a clip, a handle, a button, the holder), except in a
  // field being typed in; a dialog or a menu over the page keeps its keys.
  QWidget* focus = QApplication::focusWidget();
  QWidget* target = focus ? focus : static_cast<QWidget*>(watched);
  if (editsTextForShortcuts(target) || !_holdsKeysOf(target)) return QWidget::eventFilter(watched, event);
  // Taken here, at its first delivery: it acts once and nothing under it (a focused button's
  // Space, a scroll area's arrows) acts on it too.
  key->accept();
  const std::optional<EditorAction> action =
      EditorShortcuts::actionFor(key->key(), key->modifiers(), key->isAutoRepeat());
  if (action) EditorShortcuts::run(*action, *_editor);
  return true;
}

VideoEditor::VideoEditor(std::unique_ptr<VideoEditorProvider> editor, OnExport onExport, OnClose onClose,
                         RestoreSize restoreSize, QWidget* parent)
    : QWidget(parent),
      _editor(editor.release()),
      _onExport(std::move(onExport)),
      _onClose(std::move(onClose)),
      _restoreSize(restoreSize ? std::move(restoreSize) : RestoreSize(&toNormalSize)) {
  setObjectName(QStringLiteral("videoEditor"));
  setAttribute(Qt::WA_NoSystemBackground);
  // The state lives exactly as long as the page.
  _editor->setParent(this);
  _editor->setContext(this);

  // The sections are made at once and lie under the loading cover: the preview must be on screen
  // while a stored playground's players open, or they open without a picture.
  auto* stack = new QStackedLayout(this);
  stack->setStackingMode(QStackedLayout::StackAll);
  stack->setContentsMargins(0, 0, 0, 0);
  _buildContent();
  _spinner = new LoadingView(this);
  stack->addWidget(_spinner);

  connect(_editor, &VideoEditorProvider::changed, this, &VideoEditor::_onChanged);
  connect(_editor, &VideoEditorProvider::focusRequested, this, &VideoEditor::_takeFocus);
  // A new playground has asked for its first build already.
  _editor->shouldRebuild(kEditorKey);
  _rebuild();
  // The shortcuts act wherever the focus is on the page, not only on the holder.
  qApp->installEventFilter(this);
}

VideoEditor::~VideoEditor() {
  qApp->removeEventFilter(this);
  // The dialog lives on the window's overlay; it goes with the state it edits.
  if (_dialog) {
    if (OverlayLayer* layer = OverlayLayer::enclosing(_dialog)) {
      layer->close();
    }
    delete _dialog.data();
  }
  // The clock stops and the players go before the views that show them; the views go before
  // the state they read.
  disconnect(_editor, nullptr, this, nullptr);
  _editor->dispose();
  delete _content;
  delete _editor;
}

QString VideoEditor::saveFailedText() { return QStringLiteral("The playground could not be saved."); }

QWidget* VideoEditor::shortcutHolder() const { return _holder; }

ConfirmDialog* VideoEditor::exportDialog() const { return _dialog; }

void VideoEditor::_onChanged() {
  if (_editor->shouldRebuild(kEditorKey)) _rebuild();
}

void VideoEditor::_rebuild() {
  auto* stack = static_cast<QStackedLayout*>(layout());
  if (_editor->isLoading) {
    // Covered and disabled: no Close, no shortcuts, no drops until the playground is there.
    _content->setEnabled(false);
    stack->setCurrentWidget(_spinner);
    _spinner->show();
    return;
  }
  _spinner->hide();
  // The whole page is rebuilt: the clip row too, which a stored playground fills only now that
  // its clips are loaded (its own key is not among those the end of loading asks for).
  _timeline->rebuild();
  _content->setEnabled(true);
  stack->setCurrentWidget(_content);
  if (isVisible()) _focusShortcuts();
}

void VideoEditor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The sheet may hand the focus to another child when it opens; the shortcuts ask for it once.
  if (_holder && !_editor->isLoading && _holder->isVisible()) _focusShortcuts();
}

void VideoEditor::_focusShortcuts() {
  if (_focusedOnce) return;
  _focusedOnce = true;
  _holder->setFocus(Qt::OtherFocusReason);
}

void VideoEditor::_buildContent() {
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("editorColumn"));
  body->setAttribute(Qt::WA_NoSystemBackground);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _holder = new ShortcutHolder(body);
  QPointer<VideoEditor> self(this);
  _navBar = new NavBar(
      *_editor,
      [self] {
        if (self) self->openExportDialog();
      },
      [self] {
        if (self) runUnawaited(self->close());
      },
      body);
  _player = new EditorVideoPlayer(*_editor, body);
  _buttons = new ButtonsBar(*_editor, body);
  _timeline = new Timeline(*_editor, body);
  column->addWidget(_holder);
  column->addWidget(_navBar);
  column->addWidget(_player, 1);
  column->addWidget(_buttons);
  column->addWidget(_timeline);

  _content = new VideoFileDropperWrapper(
      [self](const QStringList& paths) {
        if (self) self->addDroppedFiles(paths);
      },
      body, this);
  _content->setObjectName(QStringLiteral("editorDropTarget"));
  layout()->addWidget(_content);
}

void VideoEditor::_endTypingOnPress(QWidget* pressed) {
  // A press on a part of the page that takes no focus (the preview, the track) ends typing in a
  // field, as a click elsewhere does in any editor: the field commits and the keys are the
  // shortcuts' again.
  QWidget* focused = QApplication::focusWidget();
  if (!_holder || !focused || !editsTextForShortcuts(focused) || !isAncestorOf(focused)) return;
  if (!(pressed == this || isAncestorOf(pressed)) || editsTextForShortcuts(pressed)) return;
  if (pressed->focusPolicy() & Qt::ClickFocus) return;
  _holder->setFocus(Qt::MouseFocusReason);
}

void VideoEditor::_takeFocus() {
  if (!_holder || !_holder->isVisible() || _holder->hasFocus()) return;
  // Focus in a dialog or an overlay above the page stays there.
  QWidget* focused = QApplication::focusWidget();
  if (focused && !_holdsKeysOf(focused)) return;
  _holder->setFocus(Qt::OtherFocusReason);
}

bool VideoEditor::_holdsKeysOf(const QWidget* focused) const {
  if (focused == this || isAncestorOf(focused)) return true;
  // The focus may stay on what holds the page (its sheet, the window), which a click on a part
  // that takes no focus leaves it on: the page's while nothing lies over the page.
  if (!focused->isAncestorOf(this)) return false;
  const QList<OverlayLayer*> layers = OverlayLayer::layersOf(window());
  return layers.isEmpty() || layers.last() == OverlayLayer::enclosing(this);
}

QCoro::Task<void> VideoEditor::close() {
  if (_closing) co_return;
  _closing = true;
  QPointer<VideoEditor> self(this);
  QPointer<VideoEditorProvider> editor(_editor);
  try {
    QCoro::Task<void> saving = _editor->saveToTheDb();
    co_await std::move(saving);
  } catch (...) {
    ErrorCatcher::instance().reportException(std::current_exception());
    // Leaving now would lose the edits: the page stays and says why.
    if (self && editor) {
      _closing = false;
      editor->showErrorMessage(saveFailedText());
    }
    co_return;
  }
  if (!self) co_return;
  const OnClose onClose = _onClose;
  if (onClose) onClose();
  if (!self) co_return;
  QCoro::Task<void> restoring = _restoreSize();
  co_await std::move(restoring);
  if (self) closeDialog(self);
}

void VideoEditor::openExportDialog() {
  if (_dialog) return;
  QPointer<VideoEditor> self(this);
  _dialog = new ConfirmDialog(*_editor, [self] {
    if (self) runUnawaited(self->exportPlayground());
  });
  if (OverlayLayer* layer = ConfirmDialog::open(this, _dialog)) {
    // A closed dialog is gone for the page at once, even before its frame is deleted.
    connect(layer, &OverlayLayer::closed, this, [this] { _dialog = nullptr; });
  }
}

QCoro::Task<void> VideoEditor::exportPlayground() {
  if (_exporting) co_return;
  _exporting = true;
  QPointer<VideoEditor> self(this);
  QPointer<VideoEditorProvider> editor(_editor);
  try {
    QCoro::Task<void> saving = _editor->saveToTheDb();
    co_await std::move(saving);
  } catch (...) {
    ErrorCatcher::instance().reportException(std::current_exception());
    if (self && editor) {
      _exporting = false;
      editor->showErrorMessage(saveFailedText());
    }
    co_return;
  }
  if (!self) co_return;
  _exporting = false;
  if (_dialog) closeDialog(_dialog);
  const OnExport onExport = _onExport;
  if (onExport) onExport(_editor->options());
}

void VideoEditor::addDroppedFiles(const QStringList& paths) {
  _pendingFiles += paths;
  if (!_adding) runUnawaited(_addPending());
}

QCoro::Task<void> VideoEditor::_addPending() {
  QPointer<VideoEditor> self(this);
  _adding = true;
  while (self && !_pendingFiles.isEmpty()) {
    const QString path = _pendingFiles.takeFirst();
    try {
      QCoro::Task<void> adding = _editor->addFile(path);
      co_await std::move(adding);
    } catch (...) {
      // One file that fails leaves the others to come.
      ErrorCatcher::instance().reportException(std::current_exception());
    }
  }
  if (self) _adding = false;
}

void VideoEditor::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ThemeProvider::of(this).window);
}

}  // namespace PlaygroundUi
