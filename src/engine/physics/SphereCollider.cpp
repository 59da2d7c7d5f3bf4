/*
 * Turns the sphere's local centre and radius into world space for the collision detector. A
 * negative radius counts as zero; radius 0.5 under scale (1, -3, 2) gives 1.5.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Transform.h"

namespace engine {

Collider::WorldShape SphereCollider::worldShape() const {
    WorldShape s;
    s.kind = ColliderShape::Sphere;
    s.center = transform->TransformPoint(center);
    s.rotation = transform->rotation();
    Vector3 scale = transform->lossyScale();
    float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    s.radius = std::max(radius, 0.0f) * largest;
    return s;
}

}  // namespace engine
