#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"

namespace beadline {

// The reward screen: a gift box shakes and bursts, a counter runs up to the reward with a tick
// per step, the coins are credited, and a congratulation shows. Belongs to the game scene.
class RewardUIController : public engine::Component {
  public:
    engine::Ref<engine::Transform> animatedGiftBox;
    engine::Ref<engine::GameObject> congratsText;
    engine::Ref<engine::GameObject> sunburst;
    // Carries an Animator with the trigger "Reward".
    engine::Ref<engine::GameObject> reward;
    engine::Ref<engine::Text> rewardText;
    bool isRewarding = false;

    // Starts the reward animation for the amount, unless one is running.
    void Reward(int rewardValue);
    // Hides the screen, unless the reward animation is running.
    void Close();

    // Coins of the running animation that are not credited yet (0 when none).
    int pendingCredit() const { return credited_ ? 0 : pending_; }

    void OnDisable() override;
    void OnDestroy() override;

  private:
    engine::Routine CRReward(int rewardValue);
    // Credits the amount of the running animation, at most once per animation.
    void Credit();

    int pending_ = 0;
    bool credited_ = true;
};

}  // namespace beadline
