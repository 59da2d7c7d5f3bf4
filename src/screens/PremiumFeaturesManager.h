#pragma once
#include "engine/scene/Component.h"

namespace beadline {

// The switch for the mobile-services features (leaderboard, sharing, recording). Long-lived.
class PremiumFeaturesManager : public engine::Component {
  public:
    static PremiumFeaturesManager* Instance() { return instance_.get(); }
    // Premium features are enabled when the switch exists and is set.
    static bool Enabled() { return instance_ && instance_->enablePremiumFeatures; }

    bool enablePremiumFeatures = true;

    void Awake() override;
    void OnDestroy() override;

  private:
    static inline engine::Ref<PremiumFeaturesManager> instance_;
};

}  // namespace beadline
