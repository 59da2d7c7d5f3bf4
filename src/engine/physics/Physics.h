#pragma once
#include <cstdint>
#include <vector>

#include "engine/physics/RaycastHit.h"
#include "engine/scene/Layers.h"

namespace engine {

class World;
class Collider;

// Scene queries against a world's colliders. Every query first brings the detector up to date
// with the current transforms, so it sees what the caller changed a moment ago. Queries see
// triggers. A world without any collider has nothing to hit.
class Physics {
  public:
    // Casts never search farther than this; a longer reach is cut to it.
    static constexpr float MaxDistance = 10000.0f;
    // Every layer but "Ignore Raycast".
    static constexpr uint32_t DefaultRaycastLayers =
        Layers::AllMask & ~Layers::Mask(Layers::IgnoreRaycast);

    // First collider the ray meets within maxDistance, on a layer of layerMask. Ray casts never
    // hit layer 2 ("Ignore Raycast"), whatever the mask. A collider that contains the origin is
    // ignored.
    static bool Raycast(World& world, Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = MaxDistance, uint32_t layerMask = DefaultRaycastLayers);
    // First collider a sphere of `radius` meets when swept from origin along direction, on a
    // layer of layerMask. Colliders the sphere already overlaps at the origin are ignored (the
    // aim cast starts inside the loaded ball, the bounce cast on the wall). A radius of 0 is a
    // ray with the given mask.
    static bool SphereCast(World& world, Vector3 origin, float radius, Vector3 direction,
                           RaycastHit& hit, float maxDistance = MaxDistance,
                           uint32_t layerMask = Layers::AllMask);
    // Every collider on a layer of layerMask that overlaps the sphere (distance < 0), the
    // caller's own included, in creation order.
    static std::vector<Collider*> OverlapSphere(World& world, Vector3 center, float radius,
                                                uint32_t layerMask = Layers::AllMask);
};

}  // namespace engine
