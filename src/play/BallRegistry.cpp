/*
 * Keeps a world's ball pointers in one list, where adding a ball twice or removing an absent one
 * changes nothing.
 */
#include "play/BallRegistry.h"

#include <algorithm>

namespace beadline {

BallRegistry& BallRegistry::Of(engine::World& world) {
    if (BallRegistry* r = world.GetSystem<BallRegistry>()) return *r;
    return *world.AddSystem<BallRegistry>();
}

void BallRegistry::Add(BallController* ball) {
    if (std::find(balls_.begin(), balls_.end(), ball) == balls_.end()) balls_.push_back(ball);
}

void BallRegistry::Remove(BallController* ball) {
    auto it = std::find(balls_.begin(), balls_.end(), ball);
    // Erasing shifts later balls down, which keeps the order of adding but upsets a loop still
    // running over balls().
    if (it != balls_.end()) balls_.erase(it);
}

}  // namespace beadline
