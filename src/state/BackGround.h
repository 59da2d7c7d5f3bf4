#pragma once
#include <string>

#include "state/CollectionItem.h"

namespace beadline {

// A member of the backGround collection: price in coins, free flag, persisted unlock state.
class BackGround : public CollectionItem<BackGround> {
  public:
    int backGroundSequenceNumber = 0;
    std::string backGroundName;

    std::string& ItemName() { return backGroundName; }
    const std::string& ItemName() const { return backGroundName; }
};

}  // namespace beadline
