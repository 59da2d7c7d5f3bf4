// The ad policy: banner at start, an interstitial every few finished runs after a delay, and
// rewarded ads whose completion is told once per watched ad.
#include <gtest/gtest.h>

#include "../services/GameServicesFixture.h"
#include "screens/AdDisplayer.h"

using namespace beadline;

namespace {

// Plays simulated runs against a scripted service layer and judges the ad policy by the requests
// that reach it. A test sets the policy's fields or the scripted readiness, raises runs with
// PlayOneRun, lets world time pass and then compares the request count with the static run count.
// Rewarded ads are checked from the other end as well: Counter components subscribe to the static
// completion events, and the handlers left on the service layer's own event are counted.
struct Counter : engine::Component {
    int count = 0;
    void On() { ++count; }
};

struct Ads : test::ServicesWorld {
    AdDisplayer* ads = nullptr;
    void SetUp() override {
        // The run count is static and outlives each test's world, so leftover runs would bring the
        // next test's interstitial forward.
        AdDisplayer::gameCount = 0;
        ads = Add<AdDisplayer>("ads");
    }
    int Interstitials() const { return scripted->CountRequests("ShowInterstitialAd"); }
};

TEST_F(Ads, BannerShowsBeforeTheFirstFrameWhereAsked) {
    w->Step();
    ASSERT_NE(scripted->LastRequest("ShowBannerAd"), nullptr);
    EXPECT_EQ(scripted->LastRequest("ShowBannerAd")->fields["position"], "Bottom");
}

TEST_F(Ads, BannerAtTheTopAndNoneWhenSwitchedOff) {
    ads->bannerAdPosition = BannerAdPos::Top;
    w->Step();
    EXPECT_EQ(scripted->LastRequest("ShowBannerAd")->fields["position"], "Top");

    // Drops the banner request made by the first step, so the count below reflects the second
    // Start alone.
    scripted->ClearLines();
    ads->showBannerAd = false;
    ads->Start();
    EXPECT_EQ(scripted->CountRequests("ShowBannerAd"), 0);
}

TEST_F(Ads, InterstitialFollowsEveryThirdRunAfterItsDelay) {
    w->Step();
    PlayOneRun();
    PlayOneRun();
    // Three seconds outlast the delay, so a zero here means two runs scheduled nothing, not that
    // the ad is still waiting.
    w.RunSeconds(3.0);
    EXPECT_EQ(Interstitials(), 0);
    EXPECT_EQ(AdDisplayer::gameCount, 2);

    PlayOneRun();
    EXPECT_EQ(AdDisplayer::gameCount, 0);
    // The two waits bracket the delay: nothing after 1.9 seconds, one request by 2.1.
    w.RunSeconds(1.9);
    EXPECT_EQ(Interstitials(), 0);
    w.RunSeconds(0.2);
    EXPECT_EQ(Interstitials(), 1);

    for (int run = 4; run <= 6; ++run)
        PlayOneRun();
    w.RunSeconds(2.1);
    EXPECT_EQ(Interstitials(), 2);
    // Other state changes are no finished runs.
    RaiseState(GameState::Paused, GameState::Playing);
    // The new state is the first argument; even PreGameOver, entered from Playing, leaves the
    // count at zero.
    RaiseState(GameState::PreGameOver, GameState::Playing);
    EXPECT_EQ(AdDisplayer::gameCount, 0);
}

TEST_F(Ads, AnInterstitialNotReadyIsTriedAgainAfterTheNextRun) {
    w->Step();
    PlayOneRun();
    PlayOneRun();
    scripted->interstitialReady = false;
    PlayOneRun();
    w.RunSeconds(2.5);
    EXPECT_EQ(Interstitials(), 0);
    // The count is kept when the ad was due but not ready. The fourth run is then due too,
    // although 4 is no multiple of 3.
    EXPECT_EQ(AdDisplayer::gameCount, 3);
    scripted->interstitialReady = true;
    PlayOneRun();
    w.RunSeconds(2.5);
    EXPECT_EQ(Interstitials(), 1);
    EXPECT_EQ(AdDisplayer::gameCount, 0);
}

TEST_F(Ads, TableOfIntervalsAndDelays) {
    struct Case {
        int gamesPerInterstitial;
        float delay;
        bool show;
        int runs;
        // Requests over the whole row: 5 runs at an interval of 2 give 2, with the fifth run left
        // over.
        int expected;
    } cases[] = {
        {1, 2.0f, true, 4, 4},                           // every run
        {1, 0.0f, true, 2, 2},                           // no delay: shown at once
        {1, -1.0f, true, 1, 1},                          // a negative delay is none
        {2, 2.0f, true, 5, 2},  {3, 2.0f, false, 6, 0},  // switched off
    };
    w->Step();
    for (const Case& c : cases) {
        AdDisplayer::gameCount = 0;
        scripted->ClearLines();
        ads->gamesPerInterstitial = c.gamesPerInterstitial;
        ads->showInterstitialDelay = c.delay;
        ads->showInterstitialAd = c.show;
        for (int i = 0; i < c.runs; ++i) {
            PlayOneRun();
            if (c.delay <= 0.0f) {
                // Checked before time moves, so a request still waiting on a timer would fail
                // here. The integer division gives the ads due so far: with an interval of 1, one
                // after the first run and two after the second.
                EXPECT_EQ(Interstitials(), (i + 1) / c.gamesPerInterstitial);
            }
            // Longer than the 2 second delay, so each run's ad is out before the next run ends.
            w.RunSeconds(2.1);
        }
        EXPECT_EQ(Interstitials(), c.expected) << c.gamesPerInterstitial << " " << c.delay;
    }
}

TEST_F(Ads, RewardedCompletionIsToldOncePerWatchedAd) {
    auto* listener = Add<Counter>("listener");
    AdDisplayer::CompleteRewardedAdToEarnCoins.Subscribe(listener, &Counter::On);
    auto* recover = Add<Counter>("recover");
    // A separate counter for the other reward shows whether a completion reaches the wrong event.
    AdDisplayer::CompleteRewardedAdToRecoverLostGame.Subscribe(recover, &Counter::On);
    w->Step();

    // Closed early: no reward, and the handler stays on the layer's event.
    scripted->rewardedCompletes = false;
    EXPECT_TRUE(ads->CanShowRewardedAd());
    ads->ShowRewardedAdToEarnCoins();
    w->Step();
    EXPECT_EQ(listener->count, 0);
    EXPECT_EQ(scripted->RewardedAdCompleted.SubscriberCount(), 1);

    // The next ad watched to the end raises the event once, not once per attempt.
    scripted->rewardedCompletes = true;
    ads->ShowRewardedAdToEarnCoins();
    EXPECT_EQ(scripted->RewardedAdCompleted.SubscriberCount(), 1);
    w->Step();
    EXPECT_EQ(listener->count, 1);
    EXPECT_EQ(recover->count, 0);
    // The handler leaves once the reward is told; otherwise the recovery ad below would pay out
    // coins as well.
    EXPECT_EQ(scripted->RewardedAdCompleted.SubscriberCount(), 0);

    ads->ShowRewardedAdToRecoverLostGame();
    w->Step();
    EXPECT_EQ(recover->count, 1);
    EXPECT_EQ(listener->count, 1);
    // The ad closed early is counted too: two requests for coins and one for recovery.
    EXPECT_EQ(scripted->CountRequests("ShowRewardedAd"), 3);
}

TEST_F(Ads, NoRewardedAdReadyShowsNothing) {
    auto* listener = Add<Counter>("listener");
    AdDisplayer::CompleteRewardedAdToEarnCoins.Subscribe(listener, &Counter::On);
    scripted->rewardedReady = false;
    w->Step();
    EXPECT_FALSE(ads->CanShowRewardedAd());
    // Called despite the refusal above, because the method must hold back by itself and leave no
    // handler for a later ad to trigger.
    ads->ShowRewardedAdToEarnCoins();
    w->Step();
    EXPECT_EQ(scripted->CountRequests("ShowRewardedAd"), 0);
    EXPECT_EQ(scripted->RewardedAdCompleted.SubscriberCount(), 0);
    EXPECT_EQ(listener->count, 0);
}

}  // namespace
