#pragma once
#include <string>

#include "base/GameState.h"
#include "base/Singleton.h"
#include "base/Subscriptions.h"
#include "engine/event/Event.h"
#include "engine/scene/Component.h"

namespace beadline {

namespace services {
class MobileServices;
}

enum class BannerAdPos : int32_t { Top = 0, Bottom = 1 };

// The ad policy over the mobile-services layer: a banner from the start, an interstitial after
// every few finished runs (through the pop-up queue, so it never shares the screen with the
// rating request or the share screen), and rewarded ads for coins (or for recovering a lost
// run).
// Long-lived (the first instance serves until the application ends).
class AdDisplayer : public SingleInstance<AdDisplayer> {
  public:
    // Finished runs since start-up or since the last interstitial; not persisted.
    static inline int gameCount = 0;
    static inline engine::Event<> CompleteRewardedAdToEarnCoins;
    static inline engine::Event<> CompleteRewardedAdToRecoverLostGame;

    bool showBannerAd = true;
    BannerAdPos bannerAdPosition = BannerAdPos::Bottom;
    bool showInterstitialAd = true;
    int gamesPerInterstitial = 3;
    float showInterstitialDelay = 2.0f;
    bool watchAdToEarnCoins = true;
    int rewardedCoins = 50;

    bool CanShowRewardedAd() const;
    void ShowRewardedAdToEarnCoins();
    void ShowRewardedAdToRecoverLostGame();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    services::MobileServices* Services() const;
    void OnGameStateChanged(GameState newState, GameState oldState);
    void OnCompleteRewardedAdToEarnCoins(std::string network, std::string placement);
    void OnCompleteRewardedAdToRecoverLostGame(std::string network, std::string placement);

    // Whether each handler is on the layer's completion event: a rewarded ad closed early
    // leaves its handler there until a later ad is watched to the end.
    bool coinHandlerSubscribed_ = false;
    bool recoverHandlerSubscribed_ = false;
    Subscriptions subscriptions_;  // added in OnEnable, dropped in OnDisable
};

}  // namespace beadline
