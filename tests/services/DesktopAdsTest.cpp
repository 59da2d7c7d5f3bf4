// House ads on the desktop: readiness after the load delay, the interstitial closing itself or
// at its close button, the rewarded countdown, all on the world's virtual clock.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "engine/scene/World.h"
#include "services/ServicesSystem.h"
#include "services/desktop/DesktopServices.h"

using namespace beadline::services;

namespace {

// Runs the desktop backend inside a world and moves the world's clock frame by frame, so that each
// ad event can be compared with an exact time. The completion and skip events are recorded with
// the clock reading at which they are heard. The expected times in the tests follow from the three
// durations set in SetUp: 1 s to load, 4 s for an interstitial and 5 s for a rewarded ad.
class ServicesDesktopAds : public ::testing::Test {
  protected:
    void SetUp() override {
        // Lets the backend run on a machine without a display or sound device.
        servicestest::UseDummySdlDrivers();
        world.time().SetTargetFrameRate(60);
        DesktopSettings settings;
        settings.dataFolder = dir.str();
        settings.adLoadSeconds = 1.0;
        settings.interstitialSeconds = 4.0;
        settings.rewardedSeconds = 5.0;
        world.AddSystem<ServicesSystem>(std::make_unique<DesktopServices>(world, settings));
        // The world owns the backend. The cast gives access to adView(), bannerView() and
        // CloseAd() on the desktop class.
        s = static_cast<DesktopServices*>(ServicesSystem::Find(world));
        // Builds one handler per event, each carrying its own label. It also checks the network
        // name, so every ad heard in any test is covered.
        auto note = [this](const char* what) {
            return [this, what](std::string network, std::string) {
                EXPECT_EQ(network, "House");
                events.push_back({what, Now()});
            };
        };
        s->InterstitialAdCompleted.Add(nullptr, {}, note("interstitial"));
        s->RewardedAdCompleted.Add(nullptr, {}, note("rewarded"));
        s->RewardedAdSkipped.Add(nullptr, {}, note("skipped"));
        world.Step();  // frame 0, time 0
    }
    double Now() const { return world.time().realtimeSinceStartup(); }
    // Steps until the clock reads `t` (frame times are multiples of 1/60 s).
    void RunUntil(double t) {
        // Adding up 1/60 steps can land a hair under t; without the tolerance that would cost one
        // frame too many.
        while (Now() < t - 1e-9)
            world.Step();
    }
    struct Event {
        std::string what;
        double at;
    };
    // Declared before the world so that it is destroyed after it: the backend is gone before its
    // data folder is removed.
    servicestest::TempDir dir;
    engine::World world;
    DesktopServices* s = nullptr;
    std::vector<Event> events;
};

}  // namespace

TEST_F(ServicesDesktopAds, AdsAreReadyOneLoadDelayAfterInitialising) {
    EXPECT_FALSE(s->IsInterstitialAdReady());
    s->Initialize();
    // Stops one frame short of the load delay, so that the single step further down decides the
    // result.
    RunUntil(1.0 - 1.0 / 60);
    EXPECT_FALSE(s->IsInterstitialAdReady());
    EXPECT_FALSE(s->IsRewardedAdReady());
    world.Step();
    EXPECT_TRUE(s->IsInterstitialAdReady());
    EXPECT_TRUE(s->IsRewardedAdReady());
}

TEST_F(ServicesDesktopAds, ShowingAnAdThatIsNotReadyShowsNothing) {
    s->ShowInterstitialAd();
    s->ShowRewardedAd();
    EXPECT_EQ(s->adView().showing, AdKind::None);
    // Nothing was loaded, and ten seconds would be enough for a wrongly started ad to finish and
    // report.
    RunUntil(10.0);
    EXPECT_TRUE(events.empty());
}

TEST_F(ServicesDesktopAds, InterstitialClosesItselfAfterItsTimeOrAtTheCloseButton) {
    for (std::optional<double> closeAfter : {std::optional<double>(), std::optional<double>(1.5)}) {
        SCOPED_TRACE(closeAfter ? "closed by the player" : "closes itself");
        events.clear();
        s->LoadInterstitialAd();
        // One second is adLoadSeconds. In the second round the ad has already reloaded, and the
        // wait keeps both rounds on the same schedule.
        double start = Now() + 1.0;
        RunUntil(start);
        ASSERT_TRUE(s->IsInterstitialAdReady());
        s->ShowInterstitialAd();
        AdView v = s->adView();
        EXPECT_EQ(v.showing, AdKind::Interstitial);
        EXPECT_NEAR(v.secondsLeft, 4.0, 1e-9);
        EXPECT_FALSE(s->IsInterstitialAdReady());
        double closedAt, heardAt;
        if (closeAfter) {
            closedAt = start + *closeAfter;
            RunUntil(closedAt);
            s->CloseAd();
            // A close between frames is heard at the next frame.
            heardAt = closedAt + 1.0 / 60;
            world.Step();
        } else {
            RunUntil(start + 2.0);
            // Two of the four seconds have passed.
            EXPECT_NEAR(s->adView().secondsLeft, 2.0, 1e-9);
            closedAt = heardAt = start + 4.0;
            RunUntil(closedAt);
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].what, "interstitial");
        EXPECT_NEAR(events[0].at, heardAt, 1e-9);
        EXPECT_EQ(s->adView().showing, AdKind::None);
        // It reloads: ready again one load delay after it closed.
        RunUntil(closedAt + 1.0 - 1.0 / 60);
        // The reload counts from the close, not from the frame that reports it. Closed at start +
        // 1.5, the ad is heard one frame later but is ready at start + 2.5.
        EXPECT_FALSE(s->IsInterstitialAdReady());
        RunUntil(closedAt + 1.0);
        EXPECT_TRUE(s->IsInterstitialAdReady());
    }
}

TEST_F(ServicesDesktopAds, RewardedAdCompletesUnlessClosedEarly) {
    struct Case {
        std::optional<double> closeAfter;
        const char* outcome;
    };
    // Closing at 2 s is before the 5 s end and forfeits the reward. At 6 s the ad is already over,
    // so that close must change nothing.
    for (const Case& c :
         {Case{std::nullopt, "rewarded"}, Case{2.0, "skipped"}, Case{6.0, "rewarded"}}) {
        SCOPED_TRACE(c.closeAfter ? "close after " + std::to_string(*c.closeAfter) : "watched");
        events.clear();
        s->LoadRewardedAd();
        double start = Now() + 1.0;
        RunUntil(start);
        ASSERT_TRUE(s->IsRewardedAdReady());
        s->ShowRewardedAd();
        // One ad at a time.
        s->LoadInterstitialAd();
        // After this second the interstitial's own load delay has passed as well, so it is the
        // running rewarded ad that keeps it from showing, and 5 - 1 = 4 seconds remain.
        RunUntil(start + 1.0);
        s->ShowInterstitialAd();
        EXPECT_EQ(s->adView().showing, AdKind::Rewarded);
        EXPECT_NEAR(s->adView().secondsLeft, 4.0, 1e-9);
        if (c.closeAfter) {
            RunUntil(start + *c.closeAfter);
            s->CloseAd();
        }
        // Runs three seconds past the natural end, so that a late or second event would be
        // counted.
        RunUntil(start + 8.0);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].what, c.outcome);
        if (!c.closeAfter || *c.closeAfter > 5.0) {
            EXPECT_NEAR(events[0].at, start + 5.0, 1e-9);
        }
    }
}

TEST_F(ServicesDesktopAds, BannerShowsWhereAskedUntilHidden) {
    EXPECT_FALSE(s->bannerView().visible);
    // A banner needs neither Initialize() nor a load delay.
    s->ShowBannerAd(BannerAdPosition::Top);
    EXPECT_TRUE(s->bannerView().visible);
    EXPECT_EQ(s->bannerView().position, BannerAdPosition::Top);
    s->HideBannerAd();
    EXPECT_FALSE(s->bannerView().visible);
}
