#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A sphere around `center` (in the object's local space). Its world radius is `radius` times
// the largest absolute component of the object's lossy scale, so it stays a sphere under any
// scale.
class SphereCollider : public Collider {
  public:
    Vector3 center;
    float radius = 0.5f;

    WorldShape worldShape() const override;
    ShapeInputs shapeInputs() const override { return {center, Vector3(radius, 0.0f, 0.0f)}; }
};

}  // namespace engine
