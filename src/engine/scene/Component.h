#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/event/MethodKey.h"
#include "engine/scene/Object.h"
#include "engine/time/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Time;
class Scheduler;
struct RoutineEntry;
class Collider;
struct Collision;

// Base of every component. The world calls the life-cycle operations below in the order the
// frame loop fixes; a component overrides the ones it needs. Components are copied field by
// field when their object is copied from a template, so they must be copy-constructible to
// appear in templates; handles (Ref) to objects inside the copied tree are remapped.
// The frame callbacks, as bits of a component's callback set.
enum FrameCallback : uint8_t {
    kFixedUpdateCallback = 1,
    kUpdateCallback = 2,
    kLateUpdateCallback = 4,
    kAllFrameCallbacks = 7,
};

class Component : public Object {
  public:
    Component() = default;
    Component(const Component& other);
    ~Component() override;

    // Set when attached; never null on an attached component.
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;

    // --- life cycle (override as needed) ---
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Physics contacts (both objects of a pair are told).
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Active in the hierarchy and enabled: the component receives its frame calls.
    bool isActiveAndEnabled() const { return enableCalled_; }
    bool started() const { return started_; }

    World& world() const;
    Time& time() const;

    // --- routines ---
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;
    size_t runningRoutineCount() const { return routineCount_; }

    // --- delayed calls of a member operation, on game time ---
    template <class T>
    void Invoke(void (T::*method)(), double delaySeconds) {
        T* self = static_cast<T*>(this);
        InvokeImpl(
            MethodKey::Of(method), [self, method] { (self->*method)(); }, delaySeconds);
    }
    template <class T>
    void CancelInvoke(void (T::*method)()) {
        MethodKey k = MethodKey::Of(method);
        CancelInvokeImpl(&k);
    }
    void CancelInvoke() { CancelInvokeImpl(nullptr); }
    template <class T>
    bool IsInvoking(void (T::*method)()) const {
        MethodKey k = MethodKey::Of(method);
        return IsInvokingImpl(&k);
    }
    bool IsInvoking() const { return IsInvokingImpl(nullptr); }

    // --- shortcuts to the object ---
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    const std::string& tag() const;
    bool CompareTag(const std::string& t) const;

    // The number of the component's class, the same for every component of that class and
    // its copies; 0 for one not made by AddComponent or a copy.
    uint32_t classId() const { return classId_; }
    // Classes numbered beyond this are looked up by the cast every time.
    static constexpr uint32_t kClassIdLimit = 1024;
    template <class T>
    static uint32_t ClassIdOf() {
        static const uint32_t id = NextClassId();
        return id;
    }

    // The frame callbacks class T overrides. An override the compiler cannot see (private, or
    // ambiguous) counts as one, so a component is never left out of a pass it needs.
    template <class T>
    static constexpr uint8_t CallbacksOf() {
        uint8_t m = 0;
        if constexpr (!requires {
                          requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
                      })
            m |= kFixedUpdateCallback;
        if constexpr (!requires {
                          requires std::is_same_v<decltype(&T::Update), void (Component::*)()>;
                      })
            m |= kUpdateCallback;
        if constexpr (!requires {
                          requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
                      })
            m |= kLateUpdateCallback;
        return m;
    }

  private:
    friend class GameObject;
    friend class World;
    friend class Scheduler;
    using CloneFn = Component* (*)(const Component&);

    void InvokeImpl(MethodKey key, std::function<void()> fn, double delay);
    void CancelInvokeImpl(const MethodKey* key);
    bool IsInvokingImpl(const MethodKey* key) const;

    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable called and not yet matched by OnDisable
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    // Which of FixedUpdate, Update and LateUpdate the class overrides (see CallbacksOf): the
    // frame loop walks lists of only those components. All three unless known.
    uint8_t callbacks_ = kAllFrameCallbacks;
    size_t orderIndex_ = SIZE_MAX;  // place in the world's creation-order list
    size_t frameIndex_[3] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};  // places in the world's lists
    CloneFn clone_ = nullptr;
    uint32_t classId_ = 0;
    static uint32_t NextClassId();
    // The routines it runs, in start order, linked through the scheduler's entries: starting
    // a routine allocates nothing for its owner.
    RoutineEntry* firstRoutine_ = nullptr;
    RoutineEntry* lastRoutine_ = nullptr;
    size_t routineCount_ = 0;
};

// dynamic_cast<T*>(c) for a component, worked out once per class of component and then
// looked up: whether a class is a T, and where the T lies in it, is the same for every object
// of that class. dynamic_cast itself compares type names along the class chain (a strcmp a
// step with this compiler's runtime), and the per-type searches of a frame (the UI's layout,
// the chain's contacts) make thousands of them, most of them misses.
template <class T>
T* CastComponent(Component* c) {
    using Target = std::remove_cv_t<T>;
    if (!c) return nullptr;
    // By class number: 0 not known yet, 1 not a T, else 2 + the distance from the Component
    // to the T. Atomic so that worlds on two threads may share it; every writer writes the
    // same value. Zero-initialised storage costs no start-up and no room until used.
    static std::atomic<int32_t> known[Component::kClassIdLimit];
    const uint32_t id = c->classId();
    if (id != 0 && id < Component::kClassIdLimit) {
        const int32_t k = known[id].load(std::memory_order_relaxed);
        if (k == 1) return nullptr;
        if (k > 1) return reinterpret_cast<Target*>(reinterpret_cast<char*>(c) + (k - 2));
    }
    Target* t = dynamic_cast<Target*>(c);
    if (id != 0 && id < Component::kClassIdLimit) {
        const std::ptrdiff_t offset =
            t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : 0;
        if (offset >= 0 && offset < (1 << 30))
            known[id].store(t ? static_cast<int32_t>(offset) + 2 : 1, std::memory_order_relaxed);
    }
    return t;
}

}  // namespace engine
