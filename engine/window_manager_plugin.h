#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include "engine/engine_method_channel.h"
#include "engine/engine_plugin.h"

class EnginePluginRegistrar;

// Native side of the channel "window_manager": size, position, limits, centring, title-bar style,
// background, translucent layer, show, focus and full screen of the window that holds the
// registrar's view. Sizes and positions are logical pixels, as doubles.
//
// Methods and arguments (maps): "getBounds" -> {x, y, width, height}; "setBounds" {x, y, width,
// height, animate}; "setMinimumSize" / "setMaximumSize" / "setSize" {width, height}; "center";
// "setTitleBarHidden" {windowButtonsVisible}; "setBackgroundTransparent"; "setTranslucentEffect"
// {color: ARGB as int}; "show"; "focus"; "isFullScreen" -> bool; "setFullScreen" {isFullScreen}.
class WindowManagerPlugin : public EnginePlugin {
 public:
  static constexpr const char* channelName = "window_manager";
  static constexpr int boundsAnimationMs = 250;

  static void registerWith(EnginePluginRegistrar* registrar);

  explicit WindowManagerPlugin(QWidget* view);
  ~WindowManagerPlugin() override;

  void handle(const EngineMethodCall& call, EngineResult result) override;

  // The hidden-at-launch hook: a host window stays hidden until the App's "show" (Qt would
  // otherwise show it whenever asked); the window calls this before becoming visible.
  static bool isShowRequested(const QWidget* window);

 private:
  QWidget* window() const;
  void setBounds(QWidget* window, const QRect& bounds, bool animate, const EngineResult& result);

  QPointer<QWidget> _view;
  QPointer<QPropertyAnimation> _animation;
  std::optional<EngineResult> _pendingBounds;
};
