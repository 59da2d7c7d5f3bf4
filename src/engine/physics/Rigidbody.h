#pragma once
#include <cstdint>
#include "engine/scene/Component.h"

namespace engine {

// Marks an object (and the colliders on it and below it) as a moving body. Nothing here
// integrates velocities: the game moves bodies by setting positions. The body only decides
// which contacts are reported (see PhysicsWorld). A body cannot be switched off: its enabled
// flag is ignored; make it kinematic instead.
class Rigidbody : public Component {
  public:
    Rigidbody();
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;
    void OnDestroy() override;

    // Moves whenever a body is made or destroyed anywhere: colliders keep the body they found
    // until it moves (or a transform changes parent).
    static uint64_t Generation() { return generation_; }

    // A kinematic body is moved only by the game; two solid colliders report a collision only
    // when at least one of them belongs to a dynamic (non-kinematic) body. Read at every
    // physics step, so a change takes effect at the next one.
    bool isKinematic = false;

  private:
    static inline uint64_t generation_ = 0;
};

}  // namespace engine
