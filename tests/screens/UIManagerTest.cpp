// The screen manager: which elements each screen shows, the game-over delay, the daily-reward
// button and its countdown, the tabs of the selection screen, the settings switches.
#include <gtest/gtest.h>

#include "../GameTestSupport.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "play/GameManager.h"
#include "screens/AdDisplayer.h"
#include "screens/DailyRewardController.h"
#include "screens/PremiumFeaturesManager.h"
#include "screens/RewardUIController.h"
#include "screens/UIManager.h"
#include "services/ServicesSystem.h"
#include "services/scripted/ScriptedServices.h"
#include "state/CoinManager.h"
#include "state/ScoreManager.h"
#include "state/SoundManager.h"

using namespace beadline;
using namespace engine;

namespace {

// Wires a screen manager by hand to one plain object per element, drives it through the game
// manager, the frame step and its own methods, and compares which objects end up active. SetUp
// constructs and connects but runs no frame, so a test either calls w->Step() to let the
// components start or prepares some state and calls ui->Start() itself. The score, coin and sound
// managers are reached through Instance(), and the restart flag and game count are static, so that
// state outlives a world and is reset on both sides of a test.
struct UIManagerTest : ::testing::Test {
    test::GameWorld w;
    UIManager* ui = nullptr;
    GameManager* gm = nullptr;
    DailyRewardController* daily = nullptr;
    PremiumFeaturesManager* premium = nullptr;
    RewardUIController* reward = nullptr;

    GameObject* Obj(const std::string& name, Transform* parent = nullptr) {
        return w->CreateGameObject(name, parent);
    }
    Text* Label(const std::string& name, Transform* parent = nullptr) {
        return Obj(name, parent)->AddComponent<Text>();
    }
    // The order of the two children matters: TabLabel() reads the label as child 0 and Marker()
    // reads the marker as child 1, both by index. Another child has to be added after them.
    GameObject* Tab(const std::string& name) {
        GameObject* b = Obj(name);
        b->AddComponent<Button>();
        Label("Label", b->transform);
        Obj("Marker", b->transform);
        return b;
    }

    void SetUp() override {
        // Has to come before any component is made, since the managers created below register
        // themselves in process-wide state that an earlier test may have filled.
        test::ResetProcessState();
        // The time is in microseconds. A fixed clock makes the reward countdown exact enough to
        // compare as text.
        w->app().SetFixedUtc(1'700'000'000'000'000);
        Obj("score")->AddComponent<ScoreManager>();
        Obj("coins")->AddComponent<CoinManager>();
        Obj("sound")->AddComponent<SoundManager>();
        // The reward and premium components get no explicit link to the screen manager here; the
        // tests change them through these pointers.
        daily = Obj("daily")->AddComponent<DailyRewardController>();
        premium = Obj("premium")->AddComponent<PremiumFeaturesManager>();
        // The screen manager is made before the game manager: its start step must come first.
        ui = Obj("ui")->AddComponent<UIManager>();
        gm = Obj("gm")->AddComponent<GameManager>();
        // Each entry pairs a member pointer with an object name. The first one spells out
        // std::pair to fix the type for the braced ones, so a field of another type cannot join
        // this list. Elements that need a component or a child of their own are built after the
        // loop.
        for (auto [field, name] : {std::pair{&UIManager::mainCanvas, "main"},
                                   {&UIManager::characterSelectionUI, "select"},
                                   {&UIManager::header, "header"},
                                   {&UIManager::title, "title"},
                                   {&UIManager::newBestScore, "newBest"},
                                   {&UIManager::playBtn, "play"},
                                   {&UIManager::restartBtn, "restart"},
                                   {&UIManager::menuButtons, "menu"},
                                   {&UIManager::settingsUI, "settings"},
                                   {&UIManager::soundOnBtn, "soundOn"},
                                   {&UIManager::soundOffBtn, "soundOff"},
                                   {&UIManager::musicOnBtn, "musicOn"},
                                   {&UIManager::musicOffBtn, "musicOff"},
                                   {&UIManager::watchRewardedAdBtn, "watchAd"},
                                   {&UIManager::leaderboardBtn, "leaderboard"},
                                   {&UIManager::achievementBtn, "achieve"},
                                   {&UIManager::shareBtn, "shareBtn"},
                                   {&UIManager::shareUI, "share"}})
            ui->*field = Obj(name);
        ui->score = Label("scoreLabel");
        // The state has to exist under this name before the score changes, because
        // ScoreChangesPlayTheNewScoreState asks the animator whether "NewScore" is playing.
        ui->score->gameObject->AddComponent<Animator>()->AddState(AnimState::Pop("NewScore"));
        ui->bestScore = Label("best");
        ui->coinText = Label("coinText");
        ui->dailyRewardBtn = Obj("dailyBtn");
        // Receives the "activate" and "deactivate" triggers that the countdown test reads back.
        ui->dailyRewardBtn->AddComponent<Animator>();
        ui->dailyRewardBtnText = Label("dailyText", ui->dailyRewardBtn->transform);
        ui->rewardUI = Obj("reward");
        // The controller sits on the reward panel itself, so deactivating that one object is how
        // the tests close the panel and collect the coins.
        reward = ui->rewardUI->AddComponent<RewardUIController>();
        ui->btnSelectCharacter = Tab("tabCharacter");
        ui->btnSelectLevel = Tab("tabLevel");
        ui->btnSelectBackGround = Tab("tabBackGround");
    }
    void TearDown() override { test::ResetProcessState(); }

    // The visible set as a string of the element names shown, in a fixed order.
    std::string Shown() {
        std::string s;
        // A null element counts as hidden. The object's own flag is what is read, so switching off
        // a parent would not remove its children from the string.
        auto add = [&](const char* n, GameObject* go) {
            if (go && go->activeSelf()) s += std::string(s.empty() ? "" : " ") + n;
        };
        add("header", ui->header.get());
        add("title", ui->title.get());
        add("score", ui->score->gameObject);
        add("newBest", ui->newBestScore.get());
        add("play", ui->playBtn.get());
        add("restart", ui->restartBtn.get());
        add("menu", ui->menuButtons.get());
        add("daily", ui->dailyRewardBtn.get());
        add("leaderboard", ui->leaderboardBtn.get());
        add("shareBtn", ui->shareBtn.get());
        add("settings", ui->settingsUI.get());
        return s;
    }
    Text* TabLabel(GameObject* tab) {
        return tab->transform->GetChild(0)->gameObject->GetComponent<Text>();
    }
    bool Marker(GameObject* tab) { return tab->transform->GetChild(1)->gameObject->activeSelf(); }
};

TEST_F(UIManagerTest, ScreensFollowTheGameState) {
    // The first frame runs the start steps. No game has been counted since the reset, which is why
    // the daily button belongs to the expected start screen.
    w->Step();
    EXPECT_EQ(Shown(), "header title play menu daily leaderboard");
    EXPECT_TRUE(ui->mainCanvas->activeSelf());
    EXPECT_FALSE(ui->characterSelectionUI->activeSelf());

    gm->StartGame();
    EXPECT_EQ(Shown(), "header score leaderboard");

    // Thirty points beat the empty best score, so the game-over screen must include "newBest".
    ScoreManager::Instance()->AddScore(30);
    gm->GameOver();
    // 0.9 s falls just short of the one-second delay, and the further 0.2 s brings the total to
    // 1.1 s, just past it. Checking both sides pins the delay without depending on the exact
    // frame.
    w.RunSeconds(0.9);
    EXPECT_EQ(Shown(), "header score leaderboard") << "the playing screen stays for a second";
    w.RunSeconds(0.2);
    EXPECT_EQ(Shown(), "header score newBest restart menu daily leaderboard");
}

TEST_F(UIManagerTest, StartScreenOffersTheDailyRewardOnlyBeforeTheFirstGame) {
    struct Case {
        int gameCount;
        bool premium;
        const char* shown;
    };
    const Case cases[] = {
        {0, true, "header title play menu daily leaderboard"},
        {0, false, "header title play menu daily"},
        {2, true, "header title play menu leaderboard"},
    };
    for (const Case& c : cases) {
        // Start() is called directly for each row, so one manager serves all the cases without a
        // new world.
        GameManager::SetGameCount(c.gameCount);
        premium->enablePremiumFeatures = c.premium;
        // Both buttons are put in a known state that Start() has to correct: with a count of 0 it
        // must turn the daily button on, and without premium features it must turn the leaderboard
        // button off. In the third row, with two games played, the daily button must stay off.
        ui->dailyRewardBtn->SetActive(false);
        ui->leaderboardBtn->SetActive(true);
        ui->Start();
        EXPECT_EQ(Shown(), c.shown) << c.gameCount << " " << c.premium;
    }
}

TEST_F(UIManagerTest, DailyRewardLabelAndCountdown) {
    // Each part is padded to two digits, so 5, 3, 9 becomes 05:03:09.
    EXPECT_EQ(UIManager::FormatCountdown(5, 3, 9), "REWARD IN 05:03:09");
    // No reward time has been stored yet, and the reward counts as due at once.
    w->Step();
    EXPECT_EQ(ui->dailyRewardBtnText->text, "GRAB YOUR REWARD!");
    EXPECT_TRUE(ui->dailyRewardAnimator->IsTriggerSet("activate"));

    // More than a day away: only the hours component shows (26 hours read 02).
    daily->StoreNextRewardTime(w->app().Now().AddHours(26).AddSeconds(3 * 60 + 9.5));
    // 26 hours is one day and 2 hours, and the day is dropped; 3 * 60 + 9.5 seconds is 3 minutes
    // 9.5 seconds, and the half second is dropped too. That leaves 02:03:09.
    w->Step();
    EXPECT_EQ(ui->dailyRewardBtnText->text, "REWARD IN 02:03:09");
    EXPECT_TRUE(ui->dailyRewardAnimator->IsTriggerSet("deactivate"));

    // Hidden (as during play), the label is left alone.
    gm->StartGame();
    daily->StoreNextRewardTime(w->app().Now().AddHours(5));
    // A refreshed label would show about five hours, so the old 02:03:09 proves that the update
    // was skipped.
    w->Step();
    EXPECT_EQ(ui->dailyRewardBtnText->text, "REWARD IN 02:03:09");
}

TEST_F(UIManagerTest, GrabbingTheDailyRewardRoundsDownAndPaysOnce) {
    struct Case {
        int drawn, shown;
    };
    // 47 is not a multiple of five and drops to 45; 20 already is one and stays, which shows that
    // an exact value loses nothing.
    for (Case c : {Case{47, 45}, Case{20, 20}}) {
        // One second in the past makes the reward due again, also in the second round, after the
        // first grab has moved the time on.
        daily->StoreNextRewardTime(w->app().Now().AddSeconds(-1));
        // Equal bounds leave the random draw a single possible result.
        daily->minRewardValue = daily->maxRewardValue = c.drawn;
        w->Step();
        ui->GrabDailyReward();
        ui->GrabDailyReward();  // the first press reset the wait: nothing more
        EXPECT_TRUE(ui->rewardUI->activeSelf());
        EXPECT_EQ(reward->pendingCredit(), c.shown) << c.drawn;
        // Grabbing stored a new time in the future, and that is what turns the second press into a
        // no-op.
        EXPECT_FALSE(daily->CanRewardNow());
        reward->gameObject->SetActive(false);  // pays out and stops the animation
    }
    // 45 from the first round and 20 from the second. A second payout in either round would raise
    // the sum.
    EXPECT_EQ(CoinManager::Instance()->Coins(), 65);
}

TEST_F(UIManagerTest, TabsRecolourAndMarkTheCurrentOne) {
    // Starting leaves the character tab current, which the first press below relies on.
    w->Step();
    Color selected = gm->selectTextColor, normal = gm->normalTextColor;
    // If the two colours were equal, the checks below could not tell a selected label from a
    // normal one.
    ASSERT_NE(selected, normal);
    // The current tab pressed again ends in the normal colour.
    ui->ShowCharacterScoller();
    EXPECT_EQ(TabLabel(ui->btnSelectCharacter.get())->color, normal);
    EXPECT_TRUE(Marker(ui->btnSelectCharacter.get()));
    EXPECT_FALSE(ui->btnSelectCharacter->GetComponent<Button>()->interactable);

    // A real switch has two halves: the new tab gets the selected colour, its marker and a
    // disabled button, while the old one gets all three undone.
    ui->ShowLevelScoller();
    EXPECT_EQ(ui->currentTab, "Level");
    EXPECT_EQ(TabLabel(ui->btnSelectLevel.get())->color, selected);
    EXPECT_EQ(TabLabel(ui->btnSelectCharacter.get())->color, normal);
    EXPECT_TRUE(Marker(ui->btnSelectLevel.get()));
    EXPECT_FALSE(Marker(ui->btnSelectCharacter.get()));
    EXPECT_TRUE(ui->btnSelectCharacter->GetComponent<Button>()->interactable);
    EXPECT_FALSE(ui->btnSelectLevel->GetComponent<Button>()->interactable);
    EXPECT_FALSE(Marker(ui->btnSelectBackGround.get()));
}

TEST_F(UIManagerTest, SettingsSwitchesRefreshOnlyWhileOpen) {
    w->Step();
    // The sound is changed while the panel is closed, so the switches now disagree with the
    // setting until a frame runs with the panel open.
    SoundManager::Instance()->SetSoundOn(false);
    w->Step();
    EXPECT_TRUE(ui->soundOnBtn->activeSelf()) << "closed panel: switches untouched";
    ui->ShowSettingsUI();
    w->Step();
    EXPECT_TRUE(ui->soundOffBtn->activeSelf());
    EXPECT_FALSE(ui->soundOnBtn->activeSelf());
    // Music was not touched, so its pair must still show "on"; this catches a refresh that ties
    // both pairs to the sound setting.
    EXPECT_TRUE(ui->musicOnBtn->activeSelf());
    EXPECT_FALSE(ui->musicOffBtn->activeSelf());
    ui->HideSettingsUI();
    EXPECT_FALSE(ui->settingsUI->activeSelf());
}

TEST_F(UIManagerTest, ScoreChangesPlayTheNewScoreState) {
    w->Step();
    gm->StartGame();
    ScoreManager::Instance()->AddScore(10);
    // Checked before the next frame: the animation starts within AddScore(), while the label text
    // is read after a step.
    EXPECT_TRUE(ui->scoreAnimator->IsPlaying("NewScore"));
    w->Step();
    EXPECT_EQ(ui->score->text, "10");
}

TEST_F(UIManagerTest, WatchingAnAdForCoinsOpensTheRewardOnce) {
    // The system takes ownership through the unique_ptr. The raw pointer is kept to flip
    // rewardedReady later and is valid as long as the world holds the system.
    auto* scripted = new services::ScriptedServices();
    w->AddSystem<services::ServicesSystem>(std::unique_ptr<services::MobileServices>(scripted));
    auto* ads = Obj("ads")->AddComponent<AdDisplayer>();
    ads->rewardedCoins = 35;
    // Added before Start() runs, so that the "activate" trigger has an animator to land on.
    ui->watchRewardedAdBtn->AddComponent<Animator>();
    ui->rewardUI->SetActive(false);  // as the layout makes it
    w->Step();
    ui->Start();  // again, now that an ad is ready
    ASSERT_TRUE(ui->watchRewardedAdBtn->activeSelf());
    EXPECT_TRUE(ui->watchRewardedAdBtn->GetComponent<Animator>()->IsTriggerSet("activate"));

    // No ad any more: the button goes, nothing is shown, the offer stays subscribed.
    scripted->rewardedReady = false;
    ui->WatchRewardedAd();
    w->Step();
    EXPECT_FALSE(ui->watchRewardedAdBtn->activeSelf());
    EXPECT_FALSE(ui->rewardUI->activeSelf());

    scripted->rewardedReady = true;
    // This is the second press. Had the first one left an extra subscription behind, one finished
    // ad would pay twice, giving 70 coins instead of 35.
    ui->WatchRewardedAd();
    w->Step();
    w->Step();
    EXPECT_TRUE(ui->rewardUI->activeSelf());
    EXPECT_EQ(reward->pendingCredit(), 35);
    reward->gameObject->SetActive(false);
    EXPECT_EQ(CoinManager::Instance()->Coins(), 35) << "paid once";
}

TEST_F(UIManagerTest, ARestartedRunKeepsThePlayingScreenWhateverTheStartOrder) {
    // A screen manager made after the game manager that goes straight into a run.
    ui->gameObject->SetActive(false);
    GameManager::isRestart = true;
    // Created after the game manager, so by the time it starts the run is already going and it has
    // to take the screen from the current state instead of showing the start screen.
    auto* late = Obj("late ui")->AddComponent<UIManager>();
    // The late manager borrows the objects of the first one, which is switched off above so that
    // the two do not both drive them.
    for (auto field : {&UIManager::mainCanvas, &UIManager::header, &UIManager::title,
                       &UIManager::playBtn, &UIManager::menuButtons})
        late->*field = ui->*field;
    late->score = ui->score;
    w->Step();
    // The flag is static, and it is cleared before the ASSERT because a failing ASSERT leaves the
    // test at once.
    GameManager::isRestart = false;
    ASSERT_EQ(gm->GameState(), GameState::Playing);
    EXPECT_TRUE(late->score->gameObject->activeSelf());
    EXPECT_FALSE(late->playBtn->activeSelf());
    EXPECT_FALSE(late->title->activeSelf());
}

}  // namespace
