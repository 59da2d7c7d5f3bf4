// The desktop's house ads as the player sees them: the banner where asked, the interstitial
// card with its countdown and close button, the rewarded countdown.
#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "engine/scene/World.h"
#include "services/HouseAdsView.h"
#include "services/ServicesSystem.h"
#include "services/desktop/DesktopServices.h"

using namespace beadline::services;

namespace {

struct HouseAdsScreen : ::testing::Test {
    engine::World world;
    DesktopServices* desktop = nullptr;
    HouseAdsView* view = nullptr;
    int rewarded = 0, skipped = 0;

    void SetUp() override {
        servicestest::UseDummySdlDrivers();
        // Run counts 30 frames to the second, so this rate and that factor must change together.
        world.time().SetTargetFrameRate(30);
        DesktopSettings settings;
        // Half a second is 15 frames; SetUp runs 18, which leaves both ads loaded before a test
        // starts.
        settings.adLoadSeconds = 0.5;
        settings.autoInitGameServices = false;
        auto s = std::make_unique<DesktopServices>(world, settings);
        // Kept before the move hands ownership to the world.
        desktop = s.get();
        world.AddSystem<ServicesSystem>(std::move(s));
        desktop->Initialize();
        view = world.CreateGameObject("ads")->AddComponent<HouseAdsView>();
        desktop->RewardedAdCompleted.Add(nullptr, engine::MethodKey{},
                                         [this](std::string, std::string) { ++rewarded; });
        desktop->RewardedAdSkipped.Add(nullptr, engine::MethodKey{},
                                       [this](std::string, std::string) { ++skipped; });
        Run(0.6);  // both ads loaded
    }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame before the cast truncates: 0.6 s gives 18 frames,
        // 5.2 s gives 156.
        int frames = static_cast<int>(seconds * 30 + 0.5);
        for (int i = 0; i < frames; ++i)
            world.Step();
    }
};

TEST_F(HouseAdsScreen, BannerFollowsTheLayer) {
    EXPECT_FALSE(view->bannerShown());
    desktop->ShowBannerAd(BannerAdPosition::Top);
    // The view picks up the layer's state during a frame, so a change needs a Step before it is
    // checked.
    world.Step();
    EXPECT_TRUE(view->bannerShown());
    desktop->HideBannerAd();
    world.Step();
    EXPECT_FALSE(view->bannerShown());
}

TEST_F(HouseAdsScreen, InterstitialCardCountsDownAndClosesAtItsButton) {
    ASSERT_TRUE(desktop->IsInterstitialAdReady());
    desktop->ShowInterstitialAd();
    world.Step();
    EXPECT_TRUE(view->cardShown());
    EXPECT_EQ(view->countdown()->text, "CLOSES IN 4 S");
    // Thirty more frames take one second off the countdown.
    Run(1.0);
    EXPECT_EQ(view->countdown()->text, "CLOSES IN 3 S");
    view->Close();
    world.Step();
    EXPECT_FALSE(view->cardShown());
}

TEST_F(HouseAdsScreen, RewardedCountdownEarnsTheRewardUnlessClosed) {
    desktop->ShowRewardedAd();
    world.Step();
    EXPECT_TRUE(view->cardShown());
    EXPECT_EQ(view->countdown()->text, "REWARD IN 5 S");
    // A little longer than the five seconds shown, so the countdown runs out and the reward is
    // given without a click.
    Run(5.2);
    EXPECT_FALSE(view->cardShown());
    EXPECT_EQ(rewarded, 1);

    Run(0.6);  // reloaded
    desktop->ShowRewardedAd();
    // Closed after about one second, long before the end, the ad counts as skipped and the reward
    // count stays at 1.
    Run(1.0);
    view->Close();
    world.Step();
    world.Step();
    EXPECT_FALSE(view->cardShown());
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(skipped, 1);
}

TEST_F(HouseAdsScreen, ASecondViewRemovesItself) {
    world.CreateGameObject("copy")->AddComponent<HouseAdsView>();
    // The first view stays the instance, and the whole object of the second is gone at once, with
    // no Step between.
    EXPECT_EQ(HouseAdsView::Instance(), view);
    EXPECT_EQ(world.Find("copy"), nullptr);
}

}  // namespace
