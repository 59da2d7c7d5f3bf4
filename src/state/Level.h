#pragma once
#include <string>

#include "state/CollectionItem.h"

namespace beadline {

// A member of the level collection: price in coins, free flag, persisted unlock state.
class Level : public CollectionItem<Level> {
  public:
    int levelSequenceNumber = 0;
    std::string levelName;
    // The level's own run values; unset ones leave the game's (0, 0 and -1 mean unset).
    float moveBallSpeed = 0.0f;
    int colorCount = 0;
    int goal = -1;  // balls to clear; 0 is endless

    std::string& ItemName() { return levelName; }
    const std::string& ItemName() const { return levelName; }
};

}  // namespace beadline
