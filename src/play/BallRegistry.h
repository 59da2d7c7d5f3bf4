#pragma once
#include <vector>

#include "engine/scene/World.h"

namespace beadline {

class BallController;

// Every ball record of a world that is enabled now, in the order it was enabled. Chain rules
// that must see the chain as it stands (what lies directly ahead of a gap, which balls touch)
// read it instead of trusting links that may have gone stale; checks and tools read it too,
// without a search through every component of the world.
class BallRegistry : public engine::WorldSystem {
  public:
    // The registry of the world, made on first use.
    static BallRegistry& Of(engine::World& world);

    void Add(BallController* ball);
    void Remove(BallController* ball);
    const std::vector<BallController*>& balls() const { return balls_; }

  private:
    std::vector<BallController*> balls_;
};

}  // namespace beadline
