#pragma once
#include <cstdint>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct ColliderProxy;

enum class ColliderShape { Sphere, Box };

// Base of the collision shapes. A collider takes part in contacts and queries while it is
// enabled and its object is active in the hierarchy: it joins its world's PhysicsWorld in
// OnEnable and leaves it in OnDisable / OnDestroy, without an exit call. Template objects never
// get those calls, so they are never in the physics world. Its layer is its object's layer.
class Collider : public Component {
  public:
    Collider() = default;
    // A copy takes the settings only; it joins the physics world when it is enabled.
    Collider(const Collider& other);
    ~Collider() override;

    // Triggers report enter and exit; solid colliders report collisions (see PhysicsWorld).
    // Read at every physics step, so a change takes effect at the next one.
    bool isTrigger = false;

    // The shape in world space, with the object's pose and scale applied.
    struct WorldShape {
        ColliderShape kind = ColliderShape::Sphere;
        Vector3 center;
        Quaternion rotation;
        float radius = 0.0f;  // spheres
        Vector3 halfExtents;  // boxes, along the rotated axes
    };
    virtual WorldShape worldShape() const = 0;

    // The collider's own size fields (centre, then radius or size), compared bit for bit
    // with the last values seen: together with the transform's world pose stamp they tell
    // whether the world shape must be computed again.
    struct ShapeInputs {
        Vector3 center;
        Vector3 size;
    };
    virtual ShapeInputs shapeInputs() const = 0;

    // The body this collider belongs to: on its own object or the nearest ancestor; null for
    // a collider without one (a static collider).
    Rigidbody* attachedRigidbody() const;

    // In the physics world now (enabled, active, not destroyed).
    bool inPhysicsWorld() const { return physics_ != nullptr; }
    // Changes every time the collider joins or leaves the physics world, so a contact found
    // before a deactivation is never mistaken for one of the collider's next life.
    uint32_t activationSerial() const { return activationSerial_; }

    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

  private:
    friend class PhysicsWorld;
    void Leave();

    mutable Ref<Rigidbody> bodyCache_;
    mutable uint64_t bodyStamp_ = 0;
    mutable bool bodyStampValid_ = false;
    PhysicsWorld* physics_ = nullptr;
    ColliderProxy* proxy_ = nullptr;
    uint32_t activationSerial_ = 0;
};

}  // namespace engine
