#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/event/MethodKey.h"
#include "engine/scene/Object.h"

namespace engine {

// Multicast event. Subscribing twice adds two entries; unsubscribing removes the most recent
// matching one (by owner and operation). A raise calls the entries of that moment in
// subscription order; changes made during a raise apply from the next raise on. An entry
// whose owner has been destroyed is never called again. Owners that are merely inactive are
// still called.
template <class... Args>
class Event {
  public:
    using Fn = std::function<void(Args...)>;

    template <class T, class... P>
    void Subscribe(T* owner, void (T::*method)(P...)) {
        Add(owner, MethodKey::Of(method), [owner, method](Args... a) { (owner->*method)(a...); });
    }
    template <class T, class... P>
    void Unsubscribe(T* owner, void (T::*method)(P...)) {
        Remove(owner, MethodKey::Of(method));
    }
    // A free-standing subscriber identified by (owner, key); owner may be null for an entry
    // that lives until removed.
    void Add(const Object* owner, MethodKey key, Fn fn) {
        auto next = std::make_shared<std::vector<Entry>>();
        if (entries_) {
            next->reserve(entries_->size() + 1);
            for (const auto& e : *entries_)
                if (e.Live()) next->push_back(e);
        }
        next->push_back(
            Entry{owner ? owner->handle() : ObjectHandle{}, owner != nullptr, key, std::move(fn)});
        entries_ = std::move(next);
    }
    void Remove(const Object* owner, MethodKey key) {
        if (!entries_) return;
        ObjectHandle h = owner ? owner->handle() : ObjectHandle{};
        for (size_t i = entries_->size(); i-- > 0;) {
            const Entry& e = (*entries_)[i];
            if (e.owner == h && e.key == key) {
                auto next = std::make_shared<std::vector<Entry>>(*entries_);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                entries_ = std::move(next);
                return;
            }
        }
    }

    void Raise(Args... args) const {
        // Holding the list of this moment keeps it alive even if a handler replaces it.
        std::shared_ptr<const std::vector<Entry>> snapshot = entries_;
        if (!snapshot) return;
        for (const auto& e : *snapshot)
            if (e.Live()) e.fn(args...);
    }
    void operator()(Args... args) const { Raise(args...); }

    // Counts entries whose owners still exist.
    int SubscriberCount() const {
        if (!entries_) return 0;
        int n = 0;
        for (const auto& e : *entries_)
            n += e.Live() ? 1 : 0;
        return n;
    }
    bool HasSubscribers() const { return SubscriberCount() > 0; }
    void Clear() { entries_.reset(); }

  private:
    struct Entry {
        ObjectHandle owner;
        bool owned;
        MethodKey key;
        Fn fn;
        bool Live() const { return !owned || ObjectTable::Resolve(owner) != nullptr; }
    };
    std::shared_ptr<const std::vector<Entry>> entries_;
};

}  // namespace engine
