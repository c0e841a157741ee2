#pragma once

#include <QColor>

// Implemented by a host window that draws its own window buttons and background, so that the
// window-management plug-in can reach them without knowing the host's classes.
class EngineWindowChrome {
 public:
  virtual ~EngineWindowChrome() = default;

  virtual void setWindowButtonsVisible(bool visible) = 0;
  virtual void setBackgroundColor(const QColor& color) = 0;
};
