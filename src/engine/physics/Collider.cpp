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
    return gameObject ? gameObject->GetComponentInParent<Rigidbody>() : nullptr;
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
