#pragma once
#include "base/Singleton.h"
#include "engine/scene/Component.h"

namespace beadline {

// The switch for the mobile-services features (leaderboard, sharing, recording). Long-lived.
class PremiumFeaturesManager : public SingleInstance<PremiumFeaturesManager> {
  public:
    // Premium features are enabled when the switch exists and is set.
    static bool Enabled() { return instance_ && instance_->enablePremiumFeatures; }

    bool enablePremiumFeatures = true;

    void Awake() override;
};

}  // namespace beadline
