// The reward screen: shake, burst, count-up with ticks, one credit, congratulation; it refuses a
// second reward and closing while it runs, and pays what it promised if it goes away early.
#include <gtest/gtest.h>

#include "../services/GameServicesFixture.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Text.h"
#include "screens/RewardUIController.h"
#include "state/CoinManager.h"
#include "state/SoundManager.h"

using namespace beadline;

namespace {

struct RewardScreen : test::ServicesWorld {
    CoinManager* coins = nullptr;
    SoundManager* sound = nullptr;
    RewardUIController* screen = nullptr;
    engine::Animator* animator = nullptr;
    int ticks = 0, rewardedSounds = 0, coinEvents = 0;

    struct CoinListener : engine::Component {
        int* count = nullptr;
        void On(int) { ++*count; }
    };

    void SetUp() override {
        coins = Add<CoinManager>("coins");
        sound = Add<SoundManager>("sound");
        auto* listener = Add<CoinListener>("listener");
        listener->count = &coinEvents;
        CoinManager::CoinsUpdated.Subscribe(listener, &CoinListener::On);
        SoundManager::SoundRequested.Add(listener, engine::MethodKey{},
                                         [this](const Sound& s, bool, float) {
                                             ticks += &s == &sound->tick ? 1 : 0;
                                             rewardedSounds += &s == &sound->rewarded ? 1 : 0;
                                         });

        engine::GameObject* root = w->CreateGameObject("RewardUI");
        auto child = [&](const char* name) { return w->CreateGameObject(name, root->transform); };
        screen = root->AddComponent<RewardUIController>();
        screen->animatedGiftBox = child("GiftBox")->transform;
        screen->congratsText = child("Congrats");
        screen->sunburst = child("Sunburst");
        engine::GameObject* reward = child("Reward");
        animator = reward->AddComponent<engine::Animator>();
        animator->AddState(engine::AnimState::Idle("Idle"));
        animator->AddState(engine::AnimState::Pop("Rewarded"));
        animator->defaultState = "Idle";
        animator->AddTransition("Reward", "Rewarded");
        screen->reward = reward;
        screen->rewardText =
            w->CreateGameObject("Amount", reward->transform)->AddComponent<engine::Text>();
        w->Step();
        coinEvents = 0;
    }
};

TEST_F(RewardScreen, CountsUpTicksCreditsOnceAndCongratulates) {
    int before = coins->Coins();
    screen->Reward(50);
    EXPECT_TRUE(screen->isRewarding);
    EXPECT_FALSE(screen->reward->activeSelf());
    EXPECT_FALSE(screen->congratsText->activeSelf());
    EXPECT_TRUE(screen->animatedGiftBox->gameObject->activeSelf());

    w.RunSeconds(1.0);  // shaking
    engine::Vector3 s = screen->animatedGiftBox->localScale();
    EXPECT_GE(s.x, 0.9f);
    EXPECT_LE(s.x, 1.3f);
    // Neither a second reward nor closing interrupts the animation.
    screen->Reward(10);
    screen->Close();
    EXPECT_TRUE(screen->gameObject->activeSelf());

    w.RunSeconds(1.4);  // past the burst: the box is gone, the counter shows
    EXPECT_FALSE(screen->animatedGiftBox->gameObject->activeSelf());
    EXPECT_TRUE(screen->reward->activeSelf());
    EXPECT_EQ(coins->Coins(), before);

    w.RunSeconds(2.0);  // fifty steps of at least 0.03 s, then the credit and 0.2 s
    EXPECT_EQ(ticks, 50);
    EXPECT_EQ(screen->rewardText->text, "50");
    EXPECT_EQ(coins->Coins(), before + 50);
    EXPECT_EQ(coinEvents, 1);
    EXPECT_TRUE(screen->congratsText->activeSelf());
    EXPECT_TRUE(screen->sunburst->activeSelf());
    EXPECT_EQ(rewardedSounds, 1);
    EXPECT_EQ(animator->currentState(), "Rewarded");
    EXPECT_TRUE(screen->isRewarding);

    w.RunSeconds(3.1);
    EXPECT_FALSE(screen->isRewarding);
    EXPECT_EQ(coins->Coins(), before + 50);  // never a second credit
    screen->Close();
    EXPECT_FALSE(screen->gameObject->activeSelf());
}

TEST_F(RewardScreen, ZeroRewardStillShakesCreditsNothingAndCongratulates) {
    int before = coins->Coins();
    screen->Reward(0);
    w.RunSeconds(3.0);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(coinEvents, 1);  // AddCoins(0) is still called
    EXPECT_EQ(coins->Coins(), before);
    EXPECT_TRUE(screen->congratsText->activeSelf());
}

TEST_F(RewardScreen, LeavingBeforeTheCreditStepPaysTheAmountOnce) {
    int before = coins->Coins();
    // Closed by a deactivation (a restart hides the screens) in the middle of the shake.
    screen->Reward(30);
    w.RunSeconds(1.0);
    screen->gameObject->SetActive(false);
    EXPECT_EQ(coins->Coins(), before + 30);
    EXPECT_FALSE(screen->isRewarding);
    w.RunSeconds(6.0);
    EXPECT_EQ(coins->Coins(), before + 30);

    // Reopened, it takes a new reward from the start.
    screen->gameObject->SetActive(true);
    screen->Reward(5);
    w.RunSeconds(4.0);
    EXPECT_EQ(coins->Coins(), before + 35);
    EXPECT_EQ(coinEvents, 2);

    // Destroyed (a scene reload) after the credit: nothing more.
    w->DestroyImmediate(screen->gameObject);
    EXPECT_EQ(coins->Coins(), before + 35);
}

TEST_F(RewardScreen, DestroyedDuringTheCountUpPaysTheAmountOnce) {
    int before = coins->Coins();
    screen->Reward(40);
    w.RunSeconds(2.5);
    EXPECT_GT(ticks, 0);
    w->DestroyImmediate(screen->gameObject);
    w.RunSeconds(3.0);
    EXPECT_EQ(coins->Coins(), before + 40);
    EXPECT_EQ(coinEvents, 1);
}

}  // namespace
