#include "app_components.h"
#include "engine/engine_app_entry.h"
#include "engine/engine_binding.h"
#include "tervik_app.h"
#include "utils/error_catcher/error_catcher.h"

// The App's entry: the engine hands over the App side's messenger and the root view to fill.
// The start-up runs on as the window's replies come in; the entry returns at its first wait.
ENGINE_APP_ENTRY void tervikAppMain(EngineBinaryMessenger* messenger, QWidget* rootView) {
  EngineBinding::bind(messenger, rootView);
  installAppComponents();
  runUnawaited(tervikMain(rootView));
}
