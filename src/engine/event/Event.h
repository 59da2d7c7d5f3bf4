#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/event/MethodKey.h"
#include "engine/scene/Object.h"

namespace engine {

// Multicast event. Subscribing twice adds two entries; unsubscribing removes the most recent
// matching one (by owner and operation). A raise calls the entries of that moment in
// subscription order; changes made during a raise apply from the next raise on. An entry
// whose owner has been destroyed is never called again. Owners that are merely inactive are
// still called.
//
// Subscribing and unsubscribing copy no list: each entry remembers the change count at which
// it came and went, and a raise calls the entries present at its own count. Entries that went
// are dropped once no raise is running, in place, so the list keeps its storage. A member
// subscription stores the owner and the operation (in its key), no std::function, so it
// allocates nothing of its own; a free-standing one shares its callable, so a raise can hold
// it while the list moves under a handler that subscribes.
template <class... Args>
class Event {
  public:
    using Fn = std::function<void(Args...)>;

    template <class T, class... P>
    void Subscribe(T* owner, void (T::*method)(P...)) {
        using M = void (T::*)(P...);
        Entry& e = Append(owner, MethodKey::Of(method));
        e.target = owner;
        e.invoke = [](void* target, const MethodKey& key, Args... a) {
            M m;
            std::memcpy(&m, key.bytes.data(), sizeof(M));
            (static_cast<T*>(target)->*m)(a...);
        };
    }
    template <class T, class... P>
    void Unsubscribe(T* owner, void (T::*method)(P...)) {
        Remove(owner, MethodKey::Of(method));
    }
    // A free-standing subscriber identified by (owner, key); owner may be null for an entry
    // that lives until removed.
    void Add(const Object* owner, MethodKey key, Fn fn) {
        auto shared = std::make_shared<const Fn>(std::move(fn));
        Append(owner, key).fn = std::move(shared);
    }
    void Remove(const Object* owner, MethodKey key) {
        ObjectHandle h = owner ? owner->handle() : ObjectHandle{};
        for (size_t i = entries_.size(); i-- > 0;) {
            Entry& e = entries_[i];
            if (e.removedAt == 0 && e.owner == h && e.key == key) {
                e.removedAt = ++changes_;
                ++removed_;
                Tidy();
                return;
            }
        }
    }

    void Raise(Args... args) const {
        const uint64_t moment = changes_;
        ++raising_;
        // By index, with what a call needs taken out of the entry first: handlers may append
        // entries (never called by this raise), which can move the list; nothing is erased
        // while a raise runs.
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            if (e.addedAt > moment || (e.removedAt != 0 && e.removedAt <= moment)) continue;
            if (!e.Live()) continue;
            if (e.invoke) {
                const MethodKey key = e.key;
                e.invoke(e.target, key, args...);
            } else {
                std::shared_ptr<const Fn> fn = e.fn;
                (*fn)(args...);
            }
        }
        --raising_;
        const_cast<Event*>(this)->Tidy();
    }
    void operator()(Args... args) const { Raise(args...); }

    // Counts entries whose owners still exist.
    int SubscriberCount() const {
        int n = 0;
        for (const Entry& e : entries_)
            n += e.removedAt == 0 && e.Live() ? 1 : 0;
        return n;
    }
    bool HasSubscribers() const { return SubscriberCount() > 0; }
    void Clear() {
        for (Entry& e : entries_)
            if (e.removedAt == 0) {
                e.removedAt = ++changes_;
                ++removed_;
            }
        Tidy();
    }

  private:
    struct Entry {
        ObjectHandle owner;
        bool owned = false;
        MethodKey key;
        uint64_t addedAt = 0;
        uint64_t removedAt = 0;  // 0 while subscribed
        void* target = nullptr;
        void (*invoke)(void*, const MethodKey&, Args...) = nullptr;
        std::shared_ptr<const Fn> fn;
        bool Live() const { return !owned || ObjectTable::Resolve(owner) != nullptr; }
    };

    Entry& Append(const Object* owner, MethodKey key) {
        // Entries of destroyed owners are never called again; they are dropped with the
        // unsubscribed ones once the list has doubled since it was last tidied.
        if (entries_.size() >= 2 * tidySize_ + 8) Tidy(true);
        Entry& e = entries_.emplace_back();
        e.owner = owner ? owner->handle() : ObjectHandle{};
        e.owned = owner != nullptr;
        e.key = key;
        e.addedAt = ++changes_;
        return e;
    }

    // Drops entries that went (and, when `dead` is set, those of destroyed owners), keeping
    // the order of the rest. Only between raises: a running raise walks the list by index.
    void Tidy(bool dead = false) {
        if (raising_ > 0) return;
        if (!dead && removed_ * 2 < entries_.size() + 8) return;
        size_t w = 0;
        for (size_t r = 0; r < entries_.size(); ++r) {
            Entry& e = entries_[r];
            if (e.removedAt != 0 || (dead && !e.Live())) continue;
            if (w != r) entries_[w] = std::move(e);
            ++w;
        }
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(w), entries_.end());
        removed_ = 0;
        tidySize_ = w;
    }

    std::vector<Entry> entries_;
    uint64_t changes_ = 0;  // counts subscriptions and removals
    size_t removed_ = 0;    // entries that went, still in the list
    size_t tidySize_ = 0;   // size after the last tidy
    mutable int raising_ = 0;
};

}  // namespace engine
