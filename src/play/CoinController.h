#pragma once
#include "engine/scene/Component.h"

namespace beadline {

// A coin that spins and bobs, and flies away when collected.
class CoinController : public engine::Component {
  public:
    bool stop = false;

    void Start() override;
    void GoUp();

  private:
    engine::Routine Rotate();
    engine::Routine Bounce();
    engine::Routine Up();
    void SetY(float y);
    void EnableCollider();
};

}  // namespace beadline
