/*
 * Turns a box's local centre and size into its world-space shape through the object's transform.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/scene/Transform.h"

namespace engine {

Collider::WorldShape BoxCollider::worldShape() const {
    WorldShape s;
    s.kind = ColliderShape::Box;
    s.center = transform->TransformPoint(center);
    s.rotation = transform->rotation();
    Vector3 scaled = Vector3::Scale(size, transform->lossyScale());
    // Mirroring makes a scale negative; size 2 at scale -3 still gives half extent 3.
    s.halfExtents = {std::fabs(scaled.x) * 0.5f, std::fabs(scaled.y) * 0.5f,
                     std::fabs(scaled.z) * 0.5f};
    return s;
}

}  // namespace engine
