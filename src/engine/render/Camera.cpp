/*
 * Converts points between world, camera and screen space, and finds the world's main camera. The
 * conversions meet in PixelsPerUnitAt, whose pixel scale is applied around the centre of the
 * target texture or screen. WorldToScreenPoint multiplies by that scale and ScreenToWorldPoint
 * divides by it, so a change to one needs the matching change in the other. Enabling and disabling
 * a camera adds it to and removes it from the world's Renderer, if there is one.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

int Camera::pixelWidth() const {
    if (targetTexture) return targetTexture->width();
    return Screen::Width(world());
}

int Camera::pixelHeight() const {
    if (targetTexture) return targetTexture->height();
    return Screen::Height(world());
}

float Camera::aspect() const {
    int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Vector3 Camera::WorldToCameraPoint(Vector3 world) const {
    return Quaternion::Inverse(transform->rotation()) * (world - transform->position());
}

// Zero means that no usable scale exists, and ScreenToWorldPoint tests for it before dividing.
// With a height of 1000 pixels, an orthographicSize of 5 gives 100 at every distance, while a 60
// degree field of view gives about 86.6 at distance 10.
float Camera::PixelsPerUnitAt(float viewDistance) const {
    float h = static_cast<float>(pixelHeight());
    if (orthographic) return orthographicSize > 0.0f ? h / (2.0f * orthographicSize) : 0.0f;
    float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    if (viewDistance <= 1e-6f || t <= 0.0f) return 0.0f;
    return h / (2.0f * viewDistance * t);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 c = WorldToCameraPoint(world);
    float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    float ppu = PixelsPerUnitAt(c.z);
    if (!orthographic && c.z <= 1e-6f) {
        // Behind the eye there is no screen point; keep the direction so callers can cull.
        return {w * 0.5f + c.x * 1e6f, h * 0.5f + c.y * 1e6f, c.z};
    }
    return {w * 0.5f + c.x * ppu, h * 0.5f + c.y * ppu, c.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    float ppu = PixelsPerUnitAt(screen.z);
    Vector3 c;
    // Without a scale the pixel offset cannot be undone, so the result falls on the view axis at
    // the requested depth.
    if (ppu <= 0.0f) {
        c = {0.0f, 0.0f, screen.z};
    } else {
        c = {(screen.x - w * 0.5f) / ppu, (screen.y - h * 0.5f) / ppu, screen.z};
    }
    return transform->position() + transform->rotation() * c;
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    Quaternion rot = transform->rotation();
    if (orthographic) {
        Vector3 o = ScreenToWorldPoint({screen.x, screen.y, 0.0f});
        return {o, (rot * Vector3::forward()).normalized()};
    }
    // Depth 1 gives a point away from the eye; at depth 0 the perspective scale is zero and the
    // point would be the eye itself, leaving no direction to normalize.
    Vector3 p = ScreenToWorldPoint({screen.x, screen.y, 1.0f});
    Vector3 o = transform->position();
    return {o, (p - o).normalized()};
}

Camera* Camera::main(World& world) {
    // Asked for many times a frame; the answer can change only when the scene generation
    // moves (a camera, an object's activity or a tag changed).
    World::CachedLookup& cache = world.mainCameraLookup();
    // A search that found nothing is cached too, through cache.any, so a scene without a main
    // camera is not searched again until the generation moves.
    if (cache.generation == World::SceneGeneration())
        return cache.any ? static_cast<Camera*>(ObjectTable::Resolve(cache.found)) : nullptr;
    static const std::string kTag = "MainCamera";
    Camera* found = nullptr;
    world.FindWithTagWhere(kTag, [&](GameObject* go) {
        Camera* c = go->GetComponent<Camera>();
        if (!c || !c->isActiveAndEnabled()) return false;
        found = c;
        return true;
    });
    cache.any = found != nullptr;
    cache.found = found ? found->handle() : ObjectHandle{};
    cache.generation = World::SceneGeneration();
    return found;
}

void Camera::OnEnable() {
    if (Renderer* r = world().GetSystem<Renderer>()) r->Register(this);
}

void Camera::OnDisable() {
    if (Renderer* r = world().GetSystem<Renderer>()) r->Unregister(this);
}

}  // namespace engine
