#pragma once
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/scene/Object.h"

namespace beadline::services {

// A callback handed to the mobile-services layer. Answers arrive a frame or more after the
// request, by which time the component that asked may be gone (a scene reload destroys the
// share screen while its upload runs), so a callback can name an owner: once the owner is
// destroyed the callback is dropped instead of running on freed memory.
//   services.LoadLocalUserScore("Score", {this, [this](auto name, auto record) { ... }});
template <class... Args>
class Callback {
  public:
    Callback() = default;
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Callback> && std::is_invocable_v<F&, Args...>)
        Callback(F&& fn)
        : fn_(std::forward<F>(fn)) {}  // NOLINT: implicit on purpose
    template <class F>
    requires std::is_invocable_v<F&, Args...> Callback(const engine::Object* owner, F&& fn)
        : fn_(std::forward<F>(fn)),
          owner_(owner ? owner->handle() : engine::ObjectHandle{}),
          owned_(owner != nullptr) {}

    explicit operator bool() const { return static_cast<bool>(fn_); }
    // Main thread only: the object table is not thread-safe.
    bool Live() const {
        return fn_ && (!owned_ || engine::ObjectTable::Resolve(owner_) != nullptr);
    }
    void operator()(Args... args) const {
        if (Live()) fn_(args...);
    }

  private:
    std::function<void(Args...)> fn_;
    engine::ObjectHandle owner_;
    bool owned_ = false;
};

}  // namespace beadline::services
