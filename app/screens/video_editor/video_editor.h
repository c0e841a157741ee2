#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "widgets/playground_editor_opener.h"

class VideoEditorProvider;
class VideoFileDropperWrapper;

namespace PlaygroundUi {

class ButtonsBar;
class ConfirmDialog;
class EditorVideoPlayer;
class NavBar;
class ShortcutHolder;
class Timeline;

// The full-window page of the clip-based video editor over one editor state, which it owns:
// only a spinner while a stored playground loads, then a drop target around the navigation
// bar, the preview, the tool bar and the timeline, with the keyboard shortcuts. "Close" saves
// and then leaves; the export dialog's "Export" saves and hands the document to `onExport`.
// A save that fails keeps the page (and the dialog) open and says so.
class VideoEditor : public QWidget {
  Q_OBJECT

 public:
  using OnExport = PlaygroundEditorOpener::OnExport;
  using OnClose = PlaygroundEditorOpener::OnClose;
  using RestoreSize = std::function<QCoro::Task<void>()>;

  // `restoreSize` defaults to the window's normal size.
  VideoEditor(std::unique_ptr<VideoEditorProvider> editor, OnExport onExport, OnClose onClose,
              RestoreSize restoreSize = {}, QWidget* parent = nullptr);
  ~VideoEditor() override;

  // The toast a failed save shows.
  static QString saveFailedText();

  VideoEditorProvider& editor() const { return *_editor; }
  QWidget* spinner() const { return _spinner; }
  // The page's sections; disabled under the loading cover until the playground has loaded.
  VideoFileDropperWrapper* content() const { return _content; }
  NavBar* navBar() const { return _navBar; }
  QWidget* shortcutHolder() const;
  ConfirmDialog* exportDialog() const;

  // The close sequence: save, then onClose, the normal window size, and the page goes.
  QCoro::Task<void> close();
  // Opens the export dialog (once).
  void openExportDialog();
  // The dialog's "Export": save, close the dialog, then onExport with the document.
  QCoro::Task<void> exportPlayground();
  // Adds the files one after the other, after any still being added.
  void addDroppedFiles(const QStringList& paths);
  bool isAddingFiles() const { return _adding; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void _onChanged();
  void _rebuild();
  void _buildContent();
  void _takeFocus();
  void _endTypingOnPress(QWidget* pressed);
  // Whether keys with the focus on `focused` are the page's.
  bool _holdsKeysOf(const QWidget* focused) const;
  void _focusShortcuts();
  QCoro::Task<void> _addPending();

  VideoEditorProvider* _editor;
  OnExport _onExport;
  OnClose _onClose;
  RestoreSize _restoreSize;
  QWidget* _spinner = nullptr;
  VideoFileDropperWrapper* _content = nullptr;
  ShortcutHolder* _holder = nullptr;
  NavBar* _navBar = nullptr;
  EditorVideoPlayer* _player = nullptr;
  ButtonsBar* _buttons = nullptr;
  Timeline* _timeline = nullptr;
  QPointer<ConfirmDialog> _dialog;
  QStringList _pendingFiles;
  bool _adding = false;
  bool _closing = false;
  bool _exporting = false;
  bool _focusedOnce = false;
};

// The invisible 1 by 1 element that holds the editor's keyboard focus while nothing else on
// the page has it (the page turns the keys into its shortcuts).
class ShortcutHolder : public QWidget {
  Q_OBJECT

 public:
  explicit ShortcutHolder(QWidget* parent = nullptr);
};

}  // namespace PlaygroundUi
