#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"

namespace engine {

Collider::Collider(const Collider& other) : Component(other), isTrigger(other.isTrigger) {}

Collider::~Collider() {
    Leave();
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!gameObject) return nullptr;
    // The answer changes only when a body comes or goes or an object changes parent: both
    // move a process-wide stamp, so between such changes the last answer stands.
    const uint64_t stamp = Rigidbody::Generation() + Transform::HierarchyGeneration();
    if (bodyStamp_ != stamp || !bodyStampValid_) {
        Rigidbody* body = gameObject->GetComponentInParent<Rigidbody>();
        bodyCache_ = body;
        bodyStamp_ = stamp;
        bodyStampValid_ = true;
        return body;
    }
    return bodyCache_.get();
}

void Collider::OnEnable() {
    if (!physics_) PhysicsWorld::Of(world()).Register(this);
}

void Collider::OnDisable() {
    Leave();
}

void Collider::OnDestroy() {
    Leave();
}

void Collider::Leave() {
    if (physics_) physics_->Unregister(this);
}

}  // namespace engine
