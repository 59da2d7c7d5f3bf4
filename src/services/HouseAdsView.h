#pragma once
#include <string>

#include "base/Singleton.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

namespace beadline::services {

// Draws what a backend's own ads show (the desktop's house ads): the banner strip at the top
// or bottom, the interstitial card with the seconds until it closes, and the rewarded ad's
// countdown; both cards carry a close button. On its own screen-space canvas above the game's
// screens, rebuilt from the layer's views every frame, so it never disagrees with the layer.
// Long-lived: the first instance serves, later copies remove themselves. Backends whose
// platform draws its ads report nothing showing, and the view stays empty.
class HouseAdsView : public SingleInstance<HouseAdsView> {
  public:
    std::string bannerText = "BEADLINE  -  MORE GAMES FROM THE MAKERS";
    std::string interstitialText = "A HOUSE AD";
    std::string rewardedText = "WATCH TO THE END FOR YOUR COINS";

    void Awake() override;
    void Update() override;

    // Whether each part is shown now (for tests and screenshots).
    bool bannerShown() const { return banner_ && banner_->activeSelf(); }
    bool cardShown() const { return card_ && card_->activeSelf(); }
    const engine::Text* countdown() const { return countdown_.get(); }

    // The close button of the card.
    void Close();

  private:
    void Build();

    engine::Ref<engine::GameObject> banner_;
    engine::Ref<engine::GameObject> card_;
    engine::Ref<engine::Text> title_;
    engine::Ref<engine::Text> countdown_;
};

}  // namespace beadline::services
