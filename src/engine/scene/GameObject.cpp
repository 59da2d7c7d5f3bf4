/*
 * Gives a new component its owner and transform, stores it, then passes it to the world for
 * life-cycle calls unless the object is dormant. A changed active flag is also handed to the world
 * to refresh activation.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world) {
    SetName(std::move(name));
}

GameObject::GameObject(World& world, std::string name, ObjectHandle reserved)
    : Object(reserved), world_(&world) {
    SetName(std::move(name));
}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    World::TouchScene();
    // Links are set before the world sees the component, so code run from there can use them.
    raw->gameObject = this;
    raw->transform = transform;
    components_.push_back(std::move(c));
    if (transform == raw) return;  // the transform takes no life-cycle calls
    if (dormant_) return;
    world_->RegisterComponent(raw);
    if (activeInHierarchy_ && !destroyRequested_) world_->ActivateComponent(raw);
}

void GameObject::SetTag(std::string tag) {
    World::TouchScene();
    tag_ = std::move(tag);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    world_->RefreshActivation(this);
}

}  // namespace engine
