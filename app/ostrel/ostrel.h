#pragma once

#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

#include "ostrel/ostrel_platform_interface.h"

// Files opened with the program, for the App: the one it was opened with, and later ones as they
// come. The home shell makes one; all share the process's OstrelPlatform.
class Ostrel {
 public:
  // The path the program was last opened with, "no file", or nullopt; throws when the plug-in
  // does not answer.
  QCoro::Task<std::optional<QString>> getOpenedFile();
  // Replaces the callback that receives files opened from now on.
  void setOnFileDroppedCallback(OstrelFileDroppedCallback callback);
};
