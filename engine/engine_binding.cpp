/*
 * Gives the App one process-wide messenger that stays valid while engines come and go. Handlers
 * live in its own table, and binding installs one forwarding function per stored channel on the
 * engine's messenger. Sends go straight to the bound messenger, or get an empty queued answer when
 * there is none. The root view is remembered beside the messenger and forgotten when that
 * messenger is unbound.
 */
#include "engine/engine_binding.h"

#include <map>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace {

class DefaultMessenger : public EngineBinaryMessenger {
 public:
  void send(const QString& channel, const QByteArray& message, EngineBinaryReply reply) override {
    if (_bound) {
      _bound->send(channel, message, std::move(reply));
      return;
    }
    if (reply) {
      QMetaObject::invokeMethod(QCoreApplication::instance(), [reply] { reply(QByteArray()); }, Qt::QueuedConnection);
    }
  }

  void setMessageHandler(const QString& channel, EngineBinaryMessageHandler handler) override {
    if (handler) {
      _handlers[channel] = std::move(handler);
      if (_bound) {
        install(channel);
      }
    } else {
      _handlers.erase(channel);
      if (_bound) {
        _bound->setMessageHandler(channel, {});
      }
    }
  }

  void bind(EngineBinaryMessenger* messenger) {
    // The previous messenger loses its forwarders before the switch; binding the same one again
    // merely reinstalls them.
    if (_bound && _bound != messenger) {
      uninstallAll();
    }
    _bound = messenger;
    for (const auto& [channel, handler] : _handlers) {
      install(channel);
    }
  }

  void unbind(EngineBinaryMessenger* messenger) {
    // With A bound and then B, a late unbind of A matches nothing here and leaves B working.
    if (_bound == messenger) {
      // Calls into the messenger once per channel, so it must still be alive when it is unbound.
      uninstallAll();
      _bound = nullptr;
    }
  }

  bool isBound() const { return _bound != nullptr; }

 private:
  void uninstallAll() {
    for (const auto& [channel, handler] : _handlers) {
      _bound->setMessageHandler(channel, {});
    }
  }

  // The bound side calls back into our table, so a later replacement of a handler is seen.
  void install(const QString& channel) {
    _bound->setMessageHandler(channel, [this, channel](const QByteArray& message, EngineBinaryReply reply) {
      auto it = _handlers.find(channel);
      if (it == _handlers.end()) {
        reply(QByteArray());
        return;
      }
      // The copy keeps the running function alive if the handler replaces or removes its own table
      // entry.
      EngineBinaryMessageHandler handler = it->second;
      handler(message, reply);
    });
  }

  EngineBinaryMessenger* _bound = nullptr;
  std::map<QString, EngineBinaryMessageHandler> _handlers;
};

DefaultMessenger& defaultMessenger() {
  static DefaultMessenger messenger;
  return messenger;
}

QPointer<QWidget>& boundRootView() {
  // A QPointer becomes null when the widget is destroyed, so rootView() can turn null without an
  // unbind.
  static QPointer<QWidget> view;
  return view;
}

}  // namespace

void EngineBinding::bind(EngineBinaryMessenger* messenger, QWidget* rootView) {
  defaultMessenger().bind(messenger);
  boundRootView() = rootView;
}

void EngineBinding::unbind(EngineBinaryMessenger* messenger) {
  // With nothing bound, a null argument would equal `_bound` and uninstallAll() would dereference
  // null, so this check comes first.
  if (defaultMessenger().isBound()) {
    defaultMessenger().unbind(messenger);
    if (!defaultMessenger().isBound()) {
      boundRootView() = nullptr;
    }
  }
}

EngineBinaryMessenger* EngineBinding::defaultBinaryMessenger() {
  return &defaultMessenger();
}

bool EngineBinding::isBound() {
  return defaultMessenger().isBound();
}

QWidget* EngineBinding::rootView() {
  return boundRootView();
}
