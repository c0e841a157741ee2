/*
 * Answers window requests that arrive on a method channel by acting on the top-level widget around
 * the registered view. handle() looks that window up afresh for each call, checks the arguments
 * and answers through the result it was given. The answer goes out before handle() returns, except
 * for an animated setBounds, whose result waits in _pendingBounds until the animation finishes or
 * a newer setBounds replaces it. Since it works on widgets, it has to run on the GUI thread.
 */
#include "engine/window_manager_plugin.h"

#include <cmath>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "engine/engine_effect_view.h"
#include "engine/engine_plugin_registrar.h"
#include "engine/engine_window_chrome.h"

namespace {

// A dynamic property on the window itself, so the static isShowRequested() can read it without a
// plugin object; nothing here resets it.
constexpr const char* showRequestedProperty = "_engineShowRequested";

// Takes a double or either integer width; a missing key, another type, NaN or infinity gives
// nullopt. Callers rely on the finite result, since NaN would slip through their range comparisons
// and reach qRound.
std::optional<double> number(const EngineValue& arguments, const QString& key) {
  const EngineValue* value = arguments.find(key);
  if (!value) {
    return std::nullopt;
  }
  if (const double* d = value->getIf<double>()) {
    return std::isfinite(*d) ? std::optional<double>(*d) : std::nullopt;
  }
  if (const std::int32_t* i = value->getIf<std::int32_t>()) {
    return double(*i);
  }
  if (const std::int64_t* i = value->getIf<std::int64_t>()) {
    return double(*i);
  }
  return std::nullopt;
}

std::optional<bool> flag(const EngineValue& arguments, const QString& key) {
  const EngineValue* value = arguments.find(key);
  const bool* b = value ? value->getIf<bool>() : nullptr;
  return b ? std::optional<bool>(*b) : std::nullopt;
}

// Window sizes beyond this are nonsense from a peer, not a request.
constexpr double maxExtent = 100000;

std::optional<QSize> size(const EngineValue& arguments) {
  const std::optional<double> w = number(arguments, "width");
  const std::optional<double> h = number(arguments, "height");
  // Checked before rounding, so qRound gets a value that fits an int: 799.5 by 600.2 becomes 800
  // by 600, while a width of -1 or 100001 refuses the whole size.
  if (!w || !h || *w < 0 || *h < 0 || *w > maxExtent || *h > maxExtent) {
    return std::nullopt;
  }
  return QSize(qRound(*w), qRound(*h));
}

}  // namespace

void WindowManagerPlugin::registerWith(EnginePluginRegistrar* registrar) {
  EngineMethodChannel channel(channelName, registrar->messenger());
  registrar->addMethodCallDelegate(std::make_shared<WindowManagerPlugin>(registrar->view()), channel);
}

WindowManagerPlugin::WindowManagerPlugin(QWidget* view) : _view(view) {}

WindowManagerPlugin::~WindowManagerPlugin() {
  // The animation's parent is the window, which can outlive this object, and its finished handler
  // uses `this`, so it must go here. The QPointer is already null if the window took it along.
  if (_animation) {
    _animation->stop();
    delete _animation;
  }
}

bool WindowManagerPlugin::isShowRequested(const QWidget* window) {
  return window && window->property(showRequestedProperty).toBool();
}

QWidget* WindowManagerPlugin::window() const {
  return _view ? _view->window() : nullptr;
}

void WindowManagerPlugin::handle(const EngineMethodCall& call, EngineResult result) {
  QWidget* w = window();
  if (!w) {
    result.error("no-window", "the window is gone");
    return;
  }
  const QString& method = call.method();
  const EngineValue& args = call.arguments();
  auto badArguments = [&] { result.error("bad-arguments", QString("bad arguments for \"%1\": %2").arg(method, args.debugString())); };

  if (method == "getBounds") {
    const QRect g = w->geometry();
    result.success(EngineMap{{"x", double(g.x())}, {"y", double(g.y())},
                             {"width", double(g.width())}, {"height", double(g.height())}});
  } else if (method == "setBounds") {
    const std::optional<double> x = number(args, "x");
    const std::optional<double> y = number(args, "y");
    const std::optional<QSize> s = size(args);
    if (!x || !y || !s || std::abs(*x) > maxExtent || std::abs(*y) > maxExtent) {
      return badArguments();
    }
    setBounds(w, QRect(QPoint(qRound(*x), qRound(*y)), *s), flag(args, "animate").value_or(false), result);
  } else if (method == "setMinimumSize" || method == "setMaximumSize" || method == "setSize") {
    const std::optional<QSize> s = size(args);
    if (!s) {
      return badArguments();
    }
    if (method == "setMinimumSize") {
      w->setMinimumSize(*s);
    } else if (method == "setMaximumSize") {
      w->setMaximumSize(s->boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)));
    } else {
      w->resize(*s);
    }
    result.success();
  } else if (method == "center") {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) {
      screen = QGuiApplication::primaryScreen();
    }
    if (screen) {
      // The frame includes the title bar and borders, and move() places the frame's corner, so
      // both agree. In an available area of 1920 by 1040 at the origin, an 800 by 600 frame lands
      // at (560, 220).
      QRect frame = w->frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      w->move(frame.topLeft());
    }
    result.success();
  } else if (method == "setTitleBarHidden") {
    const std::optional<bool> buttons = flag(args, "windowButtonsVisible");
    if (!buttons) {
      return badArguments();
    }
    if (auto* chrome = dynamic_cast<EngineWindowChrome*>(w)) {
      chrome->setWindowButtonsVisible(*buttons);
    }
    result.success();
  } else if (method == "setBackgroundTransparent") {
    if (auto* chrome = dynamic_cast<EngineWindowChrome*>(w)) {
      chrome->setBackgroundColor(Qt::transparent);
    } else {
      w->setAutoFillBackground(false);
      // Only takes effect before the native window exists, which is when the App asks.
      if (!w->testAttribute(Qt::WA_WState_Created)) {
        w->setAttribute(Qt::WA_TranslucentBackground);
      }
    }
    result.success();
  } else if (method == "setTranslucentEffect") {
    const EngineValue* color = args.find("color");
    const std::int64_t* argb = color ? color->getIf<std::int64_t>() : nullptr;
    if (!argb || *argb < 0 || *argb > 0xFFFFFFFFLL) {
      return badArguments();
    }
    // fromRgba keeps the alpha byte, which QColor's QRgb constructor would ignore: 0x80FF0000 is
    // red with alpha 128.
    EngineEffectView::of(w)->setColor(QColor::fromRgba(QRgb(*argb)));
    result.success();
  } else if (method == "show") {
    // Set before showing, since the window consults isShowRequested() before it becomes visible.
    w->setProperty(showRequestedProperty, true);
    if (w->isMinimized()) {
      w->showNormal();
    } else {
      w->show();
    }
    result.success();
  } else if (method == "focus") {
    w->raise();
    w->activateWindow();
    result.success();
  } else if (method == "isFullScreen") {
    result.success(w->isFullScreen());
  } else if (method == "setFullScreen") {
    const std::optional<bool> on = flag(args, "isFullScreen");
    if (!on) {
      return badArguments();
    }
    if (*on) {
      w->showFullScreen();
    } else if (w->isFullScreen() || w->isMaximized() || w->isMinimized()) {
      // Skipped for a window already in its normal state, because showNormal() would also make a
      // hidden one visible.
      w->showNormal();
    }
    result.success();
  } else {
    result.notImplemented();
  }
}

void WindowManagerPlugin::setBounds(QWidget* window, const QRect& bounds, bool animate, const EngineResult& result) {
  // A newer request wins: the earlier one is done where it stopped.
  if (_animation) {
    // An animation stopped midway does not emit finished, so the handler below never runs for it
    // and the earlier result is answered by hand.
    _animation->stop();
    delete _animation;
  }
  if (_pendingBounds) {
    _pendingBounds->success();
    _pendingBounds.reset();
  }
  if (!animate || !window->isVisible()) {
    window->setGeometry(bounds);
    result.success();
    return;
  }
  _animation = new QPropertyAnimation(window, "geometry", window);
  _animation->setDuration(boundsAnimationMs);
  // Fast first, slow at the end: halfway through the 250 ms, 87.5% is covered, so an x going from
  // 100 to 500 stands at 450.
  _animation->setEasingCurve(QEasingCurve::OutCubic);
  _animation->setStartValue(window->geometry());
  _animation->setEndValue(bounds);
  _pendingBounds = result;
  QObject::connect(_animation, &QPropertyAnimation::finished, _animation, [this, window, bounds] {
    // The last step can be rounded; land exactly on the asked rectangle.
    window->setGeometry(bounds);
    if (_pendingBounds) {
      _pendingBounds->success();
      _pendingBounds.reset();
    }
    // Deferred because this runs inside the animation's own signal; a setBounds arriving before
    // the deletion still finds the pointer and deletes it itself.
    _animation->deleteLater();
  });
  _animation->start();
}
