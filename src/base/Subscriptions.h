#pragma once
#include <functional>
#include <vector>

namespace beadline {

// Subscriptions made together and dropped together: a component adds its event handlers as
// it comes to life (OnEnable) and clears them all as it goes (OnDisable), so no pair of
// Subscribe and Unsubscribe can fall out of step. A copy of a component starts with none: the
// copy is not subscribed until it adds its own.
class Subscriptions {
  public:
    Subscriptions() = default;
    Subscriptions(const Subscriptions&) {}
    Subscriptions& operator=(const Subscriptions&) { return *this; }

    template <class Event, class Owner, class Method>
    void Add(Event& event, Owner* owner, Method method) {
        event.Subscribe(owner, method);
        undo_.push_back([&event, owner, method] { event.Unsubscribe(owner, method); });
    }
    // Unsubscribes everything added, the latest first.
    void Clear() {
        for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
            (*it)();
        undo_.clear();
    }
    bool empty() const { return undo_.empty(); }

  private:
    std::vector<std::function<void()>> undo_;
};

}  // namespace beadline
