/*
 * Turns finished runs and requests for rewarded ads into calls on the services layer, which is
 * looked up afresh each time, so an absent layer just means no ad. A change to GameOver first
 * starts a new pop-up round, then may offer an interstitial to it. Rewarded ads report back: the
 * show call subscribes a handler to the layer's completion event, and that handler removes itself
 * and raises the matching static event.
 */
#include "screens/AdDisplayer.h"

#include <algorithm>

#include "base/Singleton.h"
#include "engine/scene/World.h"
#include "play/GameManager.h"
#include "screens/PopUpQueue.h"
#include "services/ServicesSystem.h"

namespace beadline {

void AdDisplayer::OnEnable() {
    if (isCopy_) return;
    subscriptions_.Add(GameManager::GameStateChanged, this, &AdDisplayer::OnGameStateChanged);
}

void AdDisplayer::OnDisable() {
    subscriptions_.Clear();
}

services::MobileServices* AdDisplayer::Services() const {
    return services::ServicesSystem::Find(world());
}

void AdDisplayer::Start() {
    if (!showBannerAd) return;
    if (services::MobileServices* ms = Services())
        ms->ShowBannerAd(bannerAdPosition == BannerAdPos::Top ? services::BannerAdPosition::Top
                                                              : services::BannerAdPosition::Bottom);
}

void AdDisplayer::OnGameStateChanged(GameState newState, GameState) {
    if (newState != GameState::GameOver) return;
    PopUpQueue& queue = PopUpQueue::Of(world());
    // Comes before the interstitial checks because the queue is shared: a new round must begin
    // even when no ad is offered here.
    queue.RunEnded();
    if (!showInterstitialAd) return;
    ++gameCount;
    services::MobileServices* ms = Services();
    // With gamesPerInterstitial at 3, the third game over brings the count to 3 and makes the
    // offer; if no ad is ready the count stands, and the fourth tries again at 4.
    if (gameCount >= gamesPerInterstitial && ms && ms->IsInterstitialAdReady()) {
        // The interstitial is the first choice of the pop-ups after a run, so this offer is
        // the one that opens; the rating request and the share screen give way to it.
        queue.Offer(PopUpQueue::Kind::Interstitial, std::max(0.0f, showInterstitialDelay), this,
                    [this] {
                        // Runs when the queue opens the offer, perhaps seconds later, so the layer
                        // is fetched again instead of capturing ms.
                        if (services::MobileServices* s = Services()) s->ShowInterstitialAd();
                    });
        gameCount = 0;
    }
}

bool AdDisplayer::CanShowRewardedAd() const {
    services::MobileServices* ms = Services();
    return ms && ms->IsRewardedAdReady();
}

void AdDisplayer::ShowRewardedAdToEarnCoins() {
    if (!CanShowRewardedAd()) return;
    services::MobileServices* ms = Services();
    // After an ad that never completed the flag is still set, and the next show reuses the handler
    // already subscribed.
    if (!coinHandlerSubscribed_) {
        ms->RewardedAdCompleted.Subscribe(this, &AdDisplayer::OnCompleteRewardedAdToEarnCoins);
        coinHandlerSubscribed_ = true;
    }
    ms->ShowRewardedAd();
}

void AdDisplayer::OnCompleteRewardedAdToEarnCoins(std::string, std::string) {
    if (services::MobileServices* ms = Services())
        ms->RewardedAdCompleted.Unsubscribe(this, &AdDisplayer::OnCompleteRewardedAdToEarnCoins);
    // Cleared before the event is raised, so a listener that asks for another ad at once gets a
    // fresh subscription.
    coinHandlerSubscribed_ = false;
    if (CompleteRewardedAdToEarnCoins.HasSubscribers()) CompleteRewardedAdToEarnCoins.Raise();
}

void AdDisplayer::ShowRewardedAdToRecoverLostGame() {
    if (!CanShowRewardedAd()) return;
    services::MobileServices* ms = Services();
    if (!recoverHandlerSubscribed_) {
        ms->RewardedAdCompleted.Subscribe(this,
                                          &AdDisplayer::OnCompleteRewardedAdToRecoverLostGame);
        recoverHandlerSubscribed_ = true;
    }
    ms->ShowRewardedAd();
}

void AdDisplayer::OnCompleteRewardedAdToRecoverLostGame(std::string, std::string) {
    if (services::MobileServices* ms = Services())
        ms->RewardedAdCompleted.Unsubscribe(this,
                                            &AdDisplayer::OnCompleteRewardedAdToRecoverLostGame);
    recoverHandlerSubscribed_ = false;
    if (CompleteRewardedAdToRecoverLostGame.HasSubscribers())
        CompleteRewardedAdToRecoverLostGame.Raise();
}

}  // namespace beadline
