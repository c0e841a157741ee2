#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QObject>
#include <QPointer>

// Awaits the next emission of a signal and resumes the coroutine once, from the event loop, on
// the object's thread. Use it instead of qCoro(object, &Class::signal): that resumes through one
// queued call per emission, so a signal emitted twice before the first call is served resumes
// its waiter a second time, after the waiter has moved on or ended and its frame is freed.
//
// Answers the signal's first argument (nothing for a signal without one); an object already gone
// resumes at once with a default-made value.

namespace next_signal_detail {

template <class Signal>
struct FirstArgument {
  using type = void;
};

template <class R, class C, class A, class... Rest>
struct FirstArgument<R (C::*)(A, Rest...)> {
  using type = std::remove_cvref_t<A>;
};

template <class Signal>
using FirstArgumentOf = typename FirstArgument<Signal>::type;

template <class First, class... Rest>
First&& first(First&& value, Rest&&...) {
  return std::forward<First>(value);
}

}  // namespace next_signal_detail

template <class Object, class Signal>
class NextSignal {
  using Value = next_signal_detail::FirstArgumentOf<Signal>;
  using Stored = std::conditional_t<std::is_void_v<Value>, bool, Value>;

  // Shared with the connection only weakly: a call queued by a later emission finds it gone,
  // or already used, and does nothing.
  struct State {
    std::coroutine_handle<> waiting;
    std::optional<Stored> value;
    QMetaObject::Connection connection;
    bool resumed = false;
  };

 public:
  NextSignal(Object* object, Signal signal) : _object(object), _signal(signal) {}
  NextSignal(const NextSignal&) = delete;
  NextSignal& operator=(const NextSignal&) = delete;
  // Awaited as `co_await std::move(awaiter)`; the connection refers to the shared state only.
  NextSignal(NextSignal&&) noexcept = default;
  NextSignal& operator=(NextSignal&&) = delete;
  ~NextSignal() {
    if (_state) QObject::disconnect(_state->connection);
  }

  bool await_ready() const noexcept { return _object.isNull(); }

  void await_suspend(std::coroutine_handle<> waiting) {
    _state = std::make_shared<State>();
    _state->waiting = waiting;
    const std::weak_ptr<State> weak = _state;
    _state->connection = QObject::connect(
        _object.data(), _signal, _object.data(),
        [weak](auto&&... args) {
          const std::shared_ptr<State> state = weak.lock();
          if (!state || state->resumed) return;
          state->resumed = true;
          QObject::disconnect(state->connection);
          if constexpr (std::is_void_v<Value>) {
            state->value.emplace(true);
          } else {
            state->value.emplace(next_signal_detail::first(std::forward<decltype(args)>(args)...));
          }
          state->waiting.resume();  // may free this awaiter; `state` keeps what is used here
        },
        Qt::QueuedConnection);
  }

  auto await_resume() {
    if constexpr (std::is_void_v<Value>) {
      return;
    } else {
      if (!_state || !_state->value) return Value{};
      return std::move(*_state->value);
    }
  }

 private:
  QPointer<Object> _object;
  Signal _signal;
  std::shared_ptr<State> _state;
};

template <class Object, class Signal>
NextSignal<Object, Signal> nextSignal(Object* object, Signal signal) {
  return NextSignal<Object, Signal>(object, signal);
}
