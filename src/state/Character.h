#pragma once
#include <string>

#include "state/CollectionItem.h"

namespace beadline {

// A member of the character collection: price in coins, free flag, persisted unlock state.
class Character : public CollectionItem<Character> {
  public:
    int characterSequenceNumber = 0;
    std::string characterName;

    std::string& ItemName() { return characterName; }
    const std::string& ItemName() const { return characterName; }
};

}  // namespace beadline
