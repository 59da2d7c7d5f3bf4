#pragma once
#include <string>

#include "engine/scene/Component.h"

namespace beadline {

// A member of the backGround collection: price in coins, free flag, persisted unlock state.
class BackGround : public engine::Component {
  public:
    int backGroundSequenceNumber = 0;
    std::string backGroundName;
    int price = 0;
    bool isFree = false;

    bool IsUnlocked() const;
    bool Unlock(bool isDefault);
    void Awake() override;
};

}  // namespace beadline
