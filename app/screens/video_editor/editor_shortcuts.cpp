/*
 * Turns key presses on the editor page into actions and runs them on the editor state. Looking up
 * an action and asking whether a key is a shortcut share one search of one constant table, so both
 * agree on which combinations exist. No state is kept between calls.
 */
#include "screens/video_editor/editor_shortcuts.h"

#include "providers/video_editor_provider.h"
#include "utils/error_catcher/error_catcher.h"

namespace PlaygroundUi {

namespace {

struct Entry {
  int key;
  bool ctrl;
  bool repeats;
  EditorAction action;
};

// A key may have two rows if their ctrl values differ: Left alone steps a frame, Ctrl+Left a clip.
// The search takes the first match, so a second row with the same pair would never be reached.
constexpr Entry kTable[] = {
    {Qt::Key_Space, false, false, EditorAction::togglePlay},
    {Qt::Key_B, true, false, EditorAction::cut},
    {Qt::Key_Left, false, true, EditorAction::previousFrame},
    {Qt::Key_Right, false, true, EditorAction::nextFrame},
    {Qt::Key_Left, true, true, EditorAction::previousClip},
    {Qt::Key_Right, true, true, EditorAction::nextClip},
    {Qt::Key_M, false, true, EditorAction::addMarker},
    {Qt::Key_Delete, false, false, EditorAction::deleteClip},
    {Qt::Key_Backspace, false, false, EditorAction::deleteClip},
};

const Entry* find(int key, Qt::KeyboardModifiers modifiers) {
  // Arrow keys carry the keypad flag on some keyboards; it says nothing about the key's meaning.
  modifiers.setFlag(Qt::KeypadModifier, false);
  bool ctrl = false;
  // The comparison is exact, so Ctrl+Shift+B matches no row, though Ctrl+B does.
  if (modifiers == Qt::ControlModifier) {
    ctrl = true;
  } else if (modifiers != Qt::NoModifier) {
    return nullptr;
  }
  for (const Entry& entry : kTable) {
    if (entry.key == key && entry.ctrl == ctrl) return &entry;
  }
  return nullptr;
}

}  // namespace

std::optional<EditorAction> EditorShortcuts::actionFor(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
  const Entry* entry = find(key, modifiers);
  // A held Space finds its row but gives no action on its repeats, while isShortcutKey() still
  // answers true for them.
  if (!entry || (autoRepeat && !entry->repeats)) return std::nullopt;
  return entry->action;
}

bool EditorShortcuts::isShortcutKey(int key, Qt::KeyboardModifiers modifiers) {
  return find(key, modifiers) != nullptr;
}

void EditorShortcuts::run(EditorAction action, VideoEditorProvider& editor) {
  switch (action) {
    case EditorAction::togglePlay:
      if (editor.isPlaying) {
        editor.stop();
      } else {
        editor.play();
      }
      return;
    case EditorAction::cut:
      editor.cutAtCurrentDuration();
      return;
    case EditorAction::previousFrame:
      runUnawaited(editor.toPrevFrame());
      return;
    case EditorAction::nextFrame:
      runUnawaited(editor.toNextFrame());
      return;
    case EditorAction::previousClip:
      runUnawaited(editor.toPrevClip());
      return;
    case EditorAction::nextClip:
      runUnawaited(editor.toNextClip());
      return;
    case EditorAction::addMarker:
      editor.addMarker(editor.currentPosition);
      return;
    case EditorAction::deleteClip:
      runUnawaited(editor.deleteClip());
      return;
  }
}

}  // namespace PlaygroundUi
