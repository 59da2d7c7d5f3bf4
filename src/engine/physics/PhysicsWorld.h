#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/RaycastHit.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"

namespace engine {

class Collider;

// The collision detector of one World (Bullet's collision world: detection and queries, no
// dynamics). Colliders join it while they are enabled on an active object.
//
// Each physics step (FixedStep) copies the world pose of every collider into Bullet, finds the
// pairs that touch (shapes overlap: distance < 0, margins excluded), compares them with the
// previous step, collects every begun and ended pair, and only then tells the components of
// both objects, exits before enters, each group in collider creation order:
//  - OnTriggerEnter / OnTriggerExit when either collider is a trigger and at least one of the
//    two has a rigid body;
//  - OnCollisionEnter / OnCollisionExit when both are solid and at least one body is dynamic.
// Colliders of one and the same body never report each other. A pair whose kind changes while
// it touches (a trigger flag or a kinematic flag was changed) ends as the old kind and begins as
// the new one at the next step. A collider that leaves the world (deactivated, disabled,
// destroyed) drops its pairs without exit calls, and every call queued for it in the current
// step is dropped, even if it comes back before the call was due.
class PhysicsWorld : public WorldSystem {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics world of `world`, made on first use.
    static PhysicsWorld& Of(World& world);

    void FixedStep(World&) override { Step(); }

    // One detection and dispatch pass (what FixedStep runs).
    void Step();
    // Copies every collider's world pose into the detector. Queries do this themselves.
    void SyncTransforms();

    size_t colliderCount() const;
    // Pairs touching at the last step that report contacts (trigger or collision).
    size_t contactPairCount() const;

    // Queries (see Physics for their rules).
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                 uint32_t layerMask);
    bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                    float maxDistance, uint32_t layerMask);
    std::vector<Collider*> OverlapSphere(Vector3 center, float radius, uint32_t layerMask);

  private:
    friend class Collider;
    struct Impl;

    void Register(Collider* collider);
    void Unregister(Collider* collider);
    bool Cast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
              uint32_t layerMask);

    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
