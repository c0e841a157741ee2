/*
 * Turns each window request into one method call on the host's channel and waits for the reply.
 * The public methods pass a name to call, some with an argument map built by a plain helper, and
 * then either drop the answer or read it back with a fallback. The outcomes of a reply are sorted
 * in call alone, so its callers handle just a value or nullopt, and a host error passes through
 * them as an exception.
 */
#include "utils/window_manager.h"

#include <optional>

#include <QDebug>

#include "engine/engine_binding.h"
#include "engine/engine_exceptions.h"
#include "engine/engine_method_awaiter.h"

namespace {

constexpr const char* channelName = "window_manager";

// Answers the host's reply value, or nullopt when no host serves the channel.
QCoro::Task<std::optional<EngineValue>> call(const char* method, EngineValue arguments = {}) {
  EngineMethodChannel channel(channelName, EngineBinding::defaultBinaryMessenger());
  const EngineMethodResponse response = co_await EngineMethodAwaiter(channel, method, std::move(arguments));
  if (response.isSuccess()) {
    co_return response.value();
  }
  if (response.isNotImplemented()) {
    static bool logged = false;
    if (!logged) {
      // The flag belongs to call and not to one method: once getBounds has been reported, an
      // unanswered setBounds stays silent.
      logged = true;
      qWarning().noquote() << QString("window management: no host window answers \"%1\"; window calls do nothing")
                                  .arg(method);
    }
    co_return std::nullopt;
  }
  throw EnginePlatformException(response.error().code, response.error().message, response.error().details);
}

EngineValue sizeArguments(QSize size) {
  // Whole pixels are widened to double, the type that number reads back from the host's maps.
  return EngineMap{{"width", double(size.width())}, {"height", double(size.height())}};
}

// Argument maps are built outside the coroutines: GCC 12 mishandles braced lists that live across
// a co_await.
EngineValue boundsArguments(QRect bounds, bool animate) {
  return EngineMap{{"x", double(bounds.x())},
                   {"y", double(bounds.y())},
                   {"width", double(bounds.width())},
                   {"height", double(bounds.height())},
                   {"animate", animate}};
}

EngineValue flagArguments(const char* key, bool value) {
  return EngineMap{{key, value}};
}

EngineValue colorArguments(QColor color) {
  // The packed colour is unsigned 0xAARRGGBB: opaque black is 0xFF000000, or 4278190080, more than
  // a signed 32-bit integer holds.
  return EngineMap{{"color", std::int64_t(color.rgba())}};
}

double number(const EngineValue& map, const char* key) {
  // A missing key, or a value that getIf does not give as a double, reads as 0 instead of failing.
  const EngineValue* value = map.find(key);
  const double* d = value ? value->getIf<double>() : nullptr;
  return d ? *d : 0;
}

}  // namespace

QCoro::Task<QRect> WindowManager::getBounds() {
  const std::optional<EngineValue> bounds = co_await call("getBounds");
  if (!bounds) {
    co_return QRect();
  }
  // Rounded to the nearest pixel, so a width of 809.6 comes back as 810, where a cast would cut it
  // to 809.
  co_return QRect(qRound(number(*bounds, "x")), qRound(number(*bounds, "y")), qRound(number(*bounds, "width")),
                  qRound(number(*bounds, "height")));
}

QCoro::Task<void> WindowManager::setBounds(QRect bounds, bool animate) {
  co_await call("setBounds", boundsArguments(bounds, animate));
}

QCoro::Task<void> WindowManager::setMinimumSize(QSize size) {
  co_await call("setMinimumSize", sizeArguments(size));
}

QCoro::Task<void> WindowManager::setMaximumSize(QSize size) {
  co_await call("setMaximumSize", sizeArguments(size));
}

QCoro::Task<void> WindowManager::setSize(QSize size) {
  co_await call("setSize", sizeArguments(size));
}

QCoro::Task<void> WindowManager::center() {
  co_await call("center");
}

QCoro::Task<void> WindowManager::setTitleBarHidden(bool windowButtonsVisible) {
  co_await call("setTitleBarHidden", flagArguments("windowButtonsVisible", windowButtonsVisible));
}

QCoro::Task<void> WindowManager::setBackgroundTransparent() {
  co_await call("setBackgroundTransparent");
}

QCoro::Task<void> WindowManager::setTranslucentEffect(QColor windowColor) {
  co_await call("setTranslucentEffect", colorArguments(windowColor));
}

QCoro::Task<void> WindowManager::show() {
  co_await call("show");
}

QCoro::Task<void> WindowManager::focus() {
  co_await call("focus");
}

QCoro::Task<bool> WindowManager::isFullScreen() {
  const std::optional<EngineValue> answer = co_await call("isFullScreen");
  // A reply that holds no bool counts as not full screen, the same as no reply.
  const bool* on = answer ? answer->getIf<bool>() : nullptr;
  co_return on && *on;
}

QCoro::Task<void> WindowManager::setFullScreen(bool on) {
  co_await call("setFullScreen", flagArguments("isFullScreen", on));
}
