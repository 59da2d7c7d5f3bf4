/*
 * Forwards scene queries to the given world's PhysicsWorld. It looks the system up with GetSystem
 * rather than PhysicsWorld::Of, so a query never creates one; without it, nothing is hit.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

bool Physics::Raycast(World& world, Vector3 origin, Vector3 direction, RaycastHit& hit,
                      float maxDistance, uint32_t layerMask) {
    // Cleared here too, so that a world without physics leaves no stale hit behind.
    hit = {};
    PhysicsWorld* physics = world.GetSystem<PhysicsWorld>();
    return physics && physics->Raycast(origin, direction, hit, maxDistance, layerMask);
}

bool Physics::SphereCast(World& world, Vector3 origin, float radius, Vector3 direction,
                         RaycastHit& hit, float maxDistance, uint32_t layerMask) {
    hit = {};
    PhysicsWorld* physics = world.GetSystem<PhysicsWorld>();
    return physics && physics->SphereCast(origin, radius, direction, hit, maxDistance, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(World& world, Vector3 center, float radius,
                                              uint32_t layerMask) {
    PhysicsWorld* physics = world.GetSystem<PhysicsWorld>();
    // No physics world means no collider has registered, hence an empty list.
    if (!physics) return {};
    return physics->OverlapSphere(center, radius, layerMask);
}

}  // namespace engine
