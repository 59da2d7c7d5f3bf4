#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A box of `size` around `center` (in the object's local space), turned with the object. Its
// world size is `size` times the object's lossy scale.
class BoxCollider : public Collider {
  public:
    Vector3 center;
    Vector3 size = Vector3::one();

    WorldShape worldShape() const override;
    ShapeInputs shapeInputs() const override { return {center, size}; }
};

}  // namespace engine
