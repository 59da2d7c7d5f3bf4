/*
 * Builds ready-made objects for physics tests and records the contact calls they receive. The Make
 * functions create an object, place it, add the requested body and collider, and attach a recorder
 * that writes to a log owned by the test. Objects given the same log share one list, so the order
 * of calls across objects can be checked.
 */
#pragma once
// Shared scaffolding of the physics tests: objects with colliders and a component that logs
// every contact call it gets.
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/World.h"

namespace physics_test {

using namespace engine;

// None adds no Rigidbody at all; the other two add one and differ only in isKinematic.
enum class Body { None, Kinematic, Dynamic };

// Logs "<object>.<call>(<other object>)" into `log`; the hooks run after the entry is logged.
struct ContactLog : Component {
    // Borrowed and may be null, which turns off the text log but not the hooks or the stored
    // collisions. It has to outlive the calls that write to it.
    std::vector<std::string>* log = nullptr;
    std::function<void(ContactLog&, Collider&)> onTriggerEnter;
    std::function<void(ContactLog&, const Collision&)> onCollisionEnter;
    std::function<void(ContactLog&, const Collision&)> onCollisionExit;
    std::vector<Collision> collisions;  // every OnCollisionEnter, as received

    // An object "a" entering trigger "b" gives "a.TriggerEnter(b)". `other` is read only when a
    // log is set.
    void Say(const std::string& what, const GameObject* other) {
        if (log) log->push_back(gameObject->name() + "." + what + "(" + other->name() + ")");
    }
    void OnTriggerEnter(Collider& other) override {
        Say("TriggerEnter", other.gameObject);
        if (onTriggerEnter) onTriggerEnter(*this, other);
    }
    void OnTriggerExit(Collider& other) override { Say("TriggerExit", other.gameObject); }
    void OnCollisionEnter(const Collision& c) override {
        Say("CollisionEnter", c.gameObject);
        // Stored before the hook runs, so the hook finds this collision at the back of the list.
        // Exits are logged but not stored.
        collisions.push_back(c);
        if (onCollisionEnter) onCollisionEnter(*this, c);
    }
    void OnCollisionExit(const Collision& c) override {
        Say("CollisionExit", c.gameObject);
        if (onCollisionExit) onCollisionExit(*this, c);
    }
};

inline void AddBody(GameObject* go, Body body) {
    if (body != Body::None) go->AddComponent<Rigidbody>()->isKinematic = body == Body::Kinematic;
}

inline SphereCollider* AddSphere(GameObject* go, float radius, bool trigger) {
    auto* c = go->AddComponent<SphereCollider>();
    c->radius = radius;
    c->isTrigger = trigger;
    return c;
}

inline BoxCollider* AddBox(GameObject* go, Vector3 size, bool trigger) {
    auto* c = go->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return c;
}

// A root object at `position` with a sphere collider, an optional body and a contact log.
inline GameObject* MakeSphere(World& world, const std::string& name, Vector3 position, float radius,
                              bool trigger, Body body, std::vector<std::string>* log = nullptr) {
    GameObject* go = world.CreateGameObject(name);
    go->transform->SetPosition(position);
    AddBody(go, body);
    AddSphere(go, radius, trigger);
    // The recorder is attached even when log is null, so LogOf works on the object and hooks can
    // be set later.
    go->AddComponent<ContactLog>()->log = log;
    return go;
}

inline GameObject* MakeBox(World& world, const std::string& name, Vector3 position, Vector3 size,
                           bool trigger, Body body, std::vector<std::string>* log = nullptr) {
    GameObject* go = world.CreateGameObject(name);
    go->transform->SetPosition(position);
    AddBody(go, body);
    AddBox(go, size, trigger);
    go->AddComponent<ContactLog>()->log = log;
    return go;
}

// Gives access to the hooks and stored collisions of an object made by MakeSphere or MakeBox.
inline ContactLog* LogOf(GameObject* go) {
    return go->GetComponent<ContactLog>();
}

}  // namespace physics_test
