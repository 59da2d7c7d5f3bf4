/*
 * Registers drawables with the world's Renderer while they are enabled, and maps world points to
 * pixels for them; with no camera, x and y already are pixels.
 */
#include "engine/render/RenderComponent.h"

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

Vector3 DrawContext::Project(Vector3 world) const {
    if (!camera) return {world.x, world.y, 0.0f};
    return camera->WorldToScreenPoint(world);
}

bool DrawContext::InFront(Vector3 world) const {
    // Only a perspective camera rejects points here; orthographic views and the overlay accept
    // every depth.
    if (!camera || camera->orthographic) return true;
    return camera->WorldToCameraPoint(world).z > camera->nearClipPlane;
}

void RenderComponent::OnEnable() {
    if (Renderer* r = world().GetSystem<Renderer>()) r->Register(this);
}

void RenderComponent::OnDisable() {
    if (Renderer* r = world().GetSystem<Renderer>()) r->Unregister(this);
}

Vector3 RenderComponent::SortPoint() const {
    return transform->position();
}

}  // namespace engine
