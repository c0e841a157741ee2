#pragma once

#include <optional>

#include <Qt>

class VideoEditorProvider;

namespace PlaygroundUi {

// What a key on the editor page does.
enum class EditorAction {
  togglePlay,  // stop while playing, else play
  cut,  // split the current clip at the playhead
  previousFrame,
  nextFrame,
  previousClip,
  nextClip,
  addMarker,  // at the playhead
  deleteClip,  // the current clip
};

// The editor page's keyboard table, without widgets. Ctrl stands in for the Command key. Keys
// that may repeat while held step again on every repeat; the others act on the first press only.
class EditorShortcuts {
 public:
  // The action of a key press, or none (the press then goes on as usual).
  static std::optional<EditorAction> actionFor(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
  // Whether the key is one of the table's at all (held or not): such presses never move the focus.
  static bool isShortcutKey(int key, Qt::KeyboardModifiers modifiers);
  // Runs `action` on the editor state.
  static void run(EditorAction action, VideoEditorProvider& editor);
};

}  // namespace PlaygroundUi
