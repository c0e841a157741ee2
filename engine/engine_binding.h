#pragma once

#include "engine/engine_binary_messenger.h"

class QWidget;

// The App's side of the engine: one messenger for the whole process that the App's channels use.
// It keeps the App's handlers itself and forwards to whichever engine is bound, so a channel made
// before (or across) a rebinding keeps working. While no engine is bound, every message is answered
// empty ("not implemented") as a later event: nothing waits forever.
class EngineBinding {
 public:
  // Called by the App's entry function with what the engine gave it.
  static void bind(EngineBinaryMessenger* messenger, QWidget* rootView);
  // Forgets `messenger` if it is the bound one (an engine going away).
  static void unbind(EngineBinaryMessenger* messenger);

  static EngineBinaryMessenger* defaultBinaryMessenger();
  static bool isBound();
  // The widget the App fills; null before bind.
  static QWidget* rootView();
};
