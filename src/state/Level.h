#pragma once
#include <string>

#include "state/CollectionItem.h"

namespace beadline {

// A member of the level collection: price in coins, free flag, persisted unlock state.
class Level : public CollectionItem<Level> {
  public:
    int levelSequenceNumber = 0;
    std::string levelName;

    std::string& ItemName() { return levelName; }
    const std::string& ItemName() const { return levelName; }
};

}  // namespace beadline
