#pragma once
#include <string>

#include "engine/scene/Component.h"

namespace beadline {

// A member of the level collection: price in coins, free flag, persisted unlock state.
class Level : public engine::Component {
  public:
    int levelSequenceNumber = 0;
    std::string levelName;
    int price = 0;
    bool isFree = false;

    bool IsUnlocked() const;
    bool Unlock(bool isDefault);
    void Awake() override;
};

}  // namespace beadline
