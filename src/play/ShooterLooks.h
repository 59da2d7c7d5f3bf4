#pragma once

namespace engine {
class World;
}

namespace beadline {

class PlayerController;

// The shooter's visible pieces: the aim line on the shooter itself, the aim marker, the trail
// that rides on a shot, the floating score text template and the two shared effects every ball
// plays (score sparkle, explosion). The game scene builds them once per load; tests that need
// the real pieces build them the same way.
class ShooterLooks {
  public:
    // `ballOrder` is the sorting order the balls draw at; the pieces are ordered around it.
    static void Build(engine::World& world, PlayerController& player, int ballOrder = 10);
};

}  // namespace beadline
