#include "engine/scene/Component.h"

#include <atomic>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

// A copy is a new component: same fields, fresh life cycle, attached by the copier.
Component::Component(const Component& other)
    : Object(other),
      enabled_(other.enabled_),
      callbacks_(other.callbacks_),
      clone_(other.clone_),
      classId_(other.classId_) {}

uint32_t Component::NextClassId() {
    static std::atomic<uint32_t> next{1};
    return next++;
}

Component::~Component() = default;

World& Component::world() const {
    return gameObject->world();
}
Time& Component::time() const {
    return gameObject->world().time();
}

const std::string& Component::tag() const {
    return gameObject->tag();
}
bool Component::CompareTag(const std::string& t) const {
    return gameObject->CompareTag(t);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    World::TouchScene();
    if (destroyed_ || !gameObject || gameObject->isTemplate()) return;
    World& w = world();
    if (enabled) {
        if (gameObject->activeInHierarchy() && awoken_) w.ActivateComponent(this);
    } else {
        // Disabling a component does not stop its routines (deactivating its object does).
        w.DeactivateComponent(this);
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // An inactive object cannot run routines; the routine is dropped, as a component engine
    // refuses it.
    if (destroyed_ || !gameObject->activeInHierarchy() || gameObject->isTemplate()) return {};
    return world().scheduler().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    world().scheduler().Stop(this, handle);
}

void Component::StopAllRoutines() {
    world().scheduler().StopAll(this);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    for (const RoutineEntry* e = firstRoutine_; e; e = e->ownerNext)
        if (e->id == handle.id) return !e->stopped && !e->finished;
    return false;
}

void Component::InvokeImpl(MethodKey key, std::function<void()> fn, double delay) {
    if (destroyed_) return;
    world().scheduler().Invoke(this, key, std::move(fn), delay);
}

void Component::CancelInvokeImpl(const MethodKey* key) {
    world().scheduler().CancelInvoke(this, key);
}

bool Component::IsInvokingImpl(const MethodKey* key) const {
    return world().scheduler().IsInvoking(this, key);
}

}  // namespace engine
