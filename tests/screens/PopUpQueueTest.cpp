// The pop-ups after a run: the game-over screen first, then at most one of the interstitial,
// the rating request and the share screen, preferred in that order, each at its own time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../services/GameServicesFixture.h"
#include "screens/AdDisplayer.h"
#include "screens/PopUpQueue.h"
#include "screens/PremiumFeaturesManager.h"
#include "screens/RatingRequester.h"
#include "screens/ScreenshotSharer.h"
#include "screens/UIManager.h"
#include "state/ScoreManager.h"

using namespace beadline;
using Kind = PopUpQueue::Kind;

namespace {

struct Owner : engine::Component {};

struct Queue : test::ServicesWorld {
    PopUpQueue* queue = nullptr;
    Owner* owner = nullptr;
    std::vector<std::string> opened;
    void SetUp() override {
        queue = &PopUpQueue::Of(*w);
        owner = Add<Owner>("owner");
        w->Step();
    }
    void OfferAll(double interstitial, double rating, double share) {
        if (interstitial >= 0)
            queue->Offer(Kind::Interstitial, interstitial, owner,
                         [this] { opened.push_back("interstitial"); });
        if (rating >= 0)
            queue->Offer(Kind::Rating, rating, owner, [this] { opened.push_back("rating"); });
        if (share >= 0)
            queue->Offer(Kind::Share, share, owner, [this] { opened.push_back("share"); });
    }
};

TEST_F(Queue, OneOfTheOffersOpensThePreferredAtItsOwnTime) {
    struct Case {
        double interstitial, rating, share;  // delays; negative: not offered
        std::string opens;
        double at;
    } cases[] = {
        {2.0, 3.0, 0.0, "interstitial", 2.0},  // the share screen waits behind, then goes
        {-1, 3.0, 0.0, "rating", 3.0},
        {-1, -1, 0.0, "share", 0.0},
        {0.0, -1, -1, "interstitial", 0.0},  // no delay: at once
        {-1, -1, -1, "", 0.0},
    };
    for (const Case& c : cases) {
        w->Step();  // a frame of its own: a new round
        queue->RunEnded();
        opened.clear();
        const double start = w->time().now();
        OfferAll(c.interstitial, c.rating, c.share);
        double openedAt = -1;
        while (w->time().now() < start + 5.0) {
            if (!opened.empty() && openedAt < 0) openedAt = w->time().now() - start;
            w->Step();
        }
        std::string all;
        for (const auto& o : opened)
            all += (all.empty() ? "" : " ") + o;
        EXPECT_EQ(all, c.opens) << c.interstitial << " " << c.rating << " " << c.share;
        EXPECT_FALSE(queue->pending(Kind::Rating));
        if (!c.opens.empty()) {
            EXPECT_NEAR(openedAt, c.at, 0.05) << c.opens;
            // The round has had its pop-up: a later offer is refused.
            EXPECT_FALSE(queue->Offer(Kind::Share, 0, owner, [] {}));
        }
    }
}

TEST_F(Queue, NothingOpensBeforeTheGameOverScreenOrAfterItsHolderIsGone) {
    queue->RunEnded();
    Owner* screen = Add<Owner>("screen");
    queue->HoldForGameOverScreen(screen);
    OfferAll(0.0, -1, -1);
    w.RunSeconds(0.5);
    EXPECT_TRUE(opened.empty());
    queue->GameOverScreenShown();
    EXPECT_EQ(opened, std::vector<std::string>{"interstitial"});

    // A restart reloaded the scene before the screen came: the offers go ahead.
    w->Step();
    queue->RunEnded();
    opened.clear();
    screen = Add<Owner>("screen");
    queue->HoldForGameOverScreen(screen);
    OfferAll(-1, 0.5, -1);
    w.RunSeconds(1.0);
    EXPECT_TRUE(opened.empty());
    w->Destroy(screen->gameObject);
    w->Step();
    EXPECT_EQ(opened, std::vector<std::string>{"rating"});

    // An owner that is gone never opens, and leaves the way to the next offer.
    w->Step();
    queue->RunEnded();
    opened.clear();
    Owner* ads = Add<Owner>("ads");
    queue->Offer(Kind::Interstitial, 0.2, ads, [this] { opened.push_back("interstitial"); });
    OfferAll(-1, 0.5, -1);
    w->Destroy(ads->gameObject);
    w.RunSeconds(1.0);
    EXPECT_EQ(opened, std::vector<std::string>{"rating"});
}

// The policies and the screen manager together, run after run.
struct AfterARun : test::ServicesWorld {
    ScoreManager* score = nullptr;
    AdDisplayer* ads = nullptr;
    RatingRequester* rating = nullptr;
    UIManager* ui = nullptr;
    void SetUp() override {
        AdDisplayer::gameCount = 0;
        w->app().SetFixedUtc(int64_t(1735689600) * 1000000);
        score = Add<ScoreManager>("score");
        Add<PremiumFeaturesManager>("premium");
        Add<ScreenshotSharer>("sharer");
        ads = Add<AdDisplayer>("ads");
        rating = Add<RatingRequester>("rating");
        ui = Add<UIManager>("ui");
        ui->shareUI = w->CreateGameObject("share");
        ui->shareBtn = w->CreateGameObject("shareBtn");
        ui->restartBtn = w->CreateGameObject("restart");
        ui->watchRewardedAdBtn = w->CreateGameObject("watchAd");
        w->Step();
    }
    void TearDown() override { AdDisplayer::gameCount = 0; }
    // One run with `points`, then five seconds of the game-over screen; what opened, in order.
    std::vector<std::string> Run(int points) {
        scripted->ClearLines();
        RaiseState(GameState::Playing, GameState::Prepare);
        score->Reset();
        score->AddScore(points);
        ui->HideShareUI();
        RaiseState(GameState::GameOver, GameState::Playing);
        std::vector<std::string> out;
        bool shareWasOpen = false;
        for (double t = 0; t < 5.0; t += 1.0 / 30) {
            if (ui->shareUI->activeSelf() && !shareWasOpen) {
                EXPECT_TRUE(ui->restartBtn->activeSelf()) << "the game-over screen comes first";
                out.push_back("share");
            }
            shareWasOpen = ui->shareUI->activeSelf();
            w->Step();
        }
        for (const auto& l : scripted->lines()) {
            if (l.answer) continue;
            if (l.call == "ShowInterstitialAd") out.push_back("interstitial");
            if (l.call == "RequestRating") out.push_back("rating");
        }
        return out;
    }
};

TEST_F(AfterARun, EachRunEndsWithAtMostOnePopUpInTheOrderOfPreference) {
    using V = std::vector<std::string>;
    rating->gamesPlayedAfterInstall = 3;
    EXPECT_EQ(Run(0), V{});          // nothing due, and no best worth sharing
    EXPECT_EQ(Run(10), V{"share"});  // a new best
    // The third run: the interstitial is due, and so is the rating; the new best gives way.
    EXPECT_EQ(Run(20), V{"interstitial"});
    EXPECT_TRUE(ui->shareBtn->activeSelf()) << "sharing stays one tap away";
    EXPECT_FALSE(w->prefs().HasKey(RatingRequester::LAST_REQUEST_GAMES_PLAYED_PPK));
    EXPECT_EQ(Run(30), V{"rating"});  // asked now, and recorded
    EXPECT_EQ(w->prefs().GetInt(RatingRequester::LAST_REQUEST_GAMES_PLAYED_PPK), 4);
    EXPECT_EQ(Run(5), V{});
    EXPECT_EQ(Run(40), V{"interstitial"});
    EXPECT_EQ(Run(50), V{"share"});
}

TEST_F(AfterARun, TheCoinsOfferFollowsAnAdThatIsReadyOnlyAfterTheScreenCameUp) {
    GameManager::SetGameCount(0);
    scripted->rewardedReady = false;
    ui->ShowStartUI();
    w->Step();
    EXPECT_FALSE(ui->watchRewardedAdBtn->activeSelf());
    scripted->rewardedReady = true;  // the ad has loaded
    w->Step();
    EXPECT_TRUE(ui->watchRewardedAdBtn->activeSelf());
    // During a run nothing is offered, whatever the ad does.
    ui->ShowGameUI();
    scripted->rewardedReady = false;
    w->Step();
    scripted->rewardedReady = true;
    w->Step();
    EXPECT_FALSE(ui->watchRewardedAdBtn->activeSelf());
}

}  // namespace
