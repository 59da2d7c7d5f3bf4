#pragma once

namespace engine {
class World;
class ParticleSystem;
}  // namespace engine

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
    // The two effects on objects of their own, at a drawing order (the showcase scene plays
    // them as well): the sparkle where points are scored, the blast of a bomb.
    static engine::ParticleSystem* ScoreSparkle(engine::World& world, int sortingOrder);
    static engine::ParticleSystem* Explosion(engine::World& world, int sortingOrder);
};

}  // namespace beadline
