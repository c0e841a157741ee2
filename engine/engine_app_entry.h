#pragma once

#include "engine/engine_binary_messenger.h"

class QWidget;

// The one C function the App library exports. The engine calls it on the UI thread with the App
// side's messenger and the root view to fill, after the host has registered its plug-ins.
extern "C" {
using EngineAppEntryFunction = void (*)(EngineBinaryMessenger* messenger, QWidget* rootView);
}

inline constexpr const char* engineAppEntrySymbol = "tervikAppMain";
inline constexpr const char* engineAppLibraryName = "libApp.so";

#define ENGINE_APP_ENTRY extern "C" __attribute__((visibility("default")))
