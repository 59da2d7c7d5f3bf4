#pragma once
#include "engine/scene/Component.h"

namespace engine {

// Marks an object (and the colliders on it and below it) as a moving body. Nothing here
// integrates velocities: the game moves bodies by setting positions. The body only decides
// which contacts are reported (see PhysicsWorld). A body cannot be switched off: its enabled
// flag is ignored; make it kinematic instead.
class Rigidbody : public Component {
  public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody&) = default;
    ~Rigidbody() override;

    // A kinematic body is moved only by the game; two solid colliders report a collision only
    // when at least one of them belongs to a dynamic (non-kinematic) body. Read at every
    // physics step, so a change takes effect at the next one.
    bool isKinematic = false;
};

}  // namespace engine
