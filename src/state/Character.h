#pragma once
#include <string>

#include "engine/scene/Component.h"

namespace beadline {

// A member of the character collection: price in coins, free flag, persisted unlock state.
class Character : public engine::Component {
  public:
    int characterSequenceNumber = 0;
    std::string characterName;
    int price = 0;
    bool isFree = false;

    bool IsUnlocked() const;
    bool Unlock(bool isDefault);
    void Awake() override;
};

}  // namespace beadline
