// The back key goes back, one thing a press, and asks before quitting only on the start
// screen; the premium switch initialises the services.
#include <gtest/gtest.h>

#include <utility>
#include "../GameTestSupport.h"
#include "engine/input/Input.h"
#include "services/ServicesSystem.h"
#include "services/scripted/ScriptedServices.h"

#include "collections/PopUpController.h"
#include "screens/AndroidBackButtonHandler.h"
#include "screens/BackKeyTarget.h"
#include "screens/PremiumFeaturesManager.h"
#include "screens/RewardUIController.h"
#include "screens/UIManager.h"

using namespace beadline;
using engine::GameObject;

namespace {

// Injects back presses into a small world and checks, after each step, which object closed,
// whether a quit question is open and whether the app was asked to quit. The fixture registers the
// input and scripted services that the handler works with, and each test builds just the screens
// it needs. Without a quit box the question goes out as a service alert whose answers are
// scripted; with one, the box itself is shown. The last test covers the premium switch through the
// same scripted services.
struct BackKeyTest : ::testing::Test {
    test::GameWorld w;
    // Built from w, so it has to stay declared after it.
    engine::Input* input = w->AddSystem<engine::Input>();
    services::ScriptedServices* scripted = nullptr;
    void SetUp() override {
        auto s = std::make_unique<services::ScriptedServices>();
        // The raw pointer is taken before the move, which leaves s empty; the tests script and
        // inspect the services through it.
        scripted = s.get();
        w->AddSystem<services::ServicesSystem>(std::move(s));
    }
};

TEST_F(BackKeyTest, TheQuestionIsNeverAskedTwiceAtOnceAndYesQuits) {
    w->CreateGameObject("back")->AddComponent<AndroidBackButtonHandler>();
    w->Step();
    scripted->HoldAnswers(true);  // the alert stays open
    // Used in order, one per alert: 1 is the "No" button and 0 is "Yes".
    scripted->alertAnswers = {1, 0};
    for (int i = 0; i < 3; ++i) {
        input->InjectBack();
        w->Step();
    }
    EXPECT_EQ(scripted->CountRequests("ShowTwoButtonAlert"), 1);
    const auto* req = scripted->LastRequest("ShowTwoButtonAlert");
    ASSERT_NE(req, nullptr);
    // Searches the whole dumped request, so the test does not depend on which field carries the
    // text.
    EXPECT_NE(req->fields.dump().find("Are you sure you want to exit?"), std::string::npos);
    scripted->ReleaseAnswers();
    w->Step();  // "No"
    EXPECT_FALSE(w->app().quitRequested());
    input->InjectBack();
    // This step takes the press and asks; the answer needs the step after it.
    w->Step();
    w->Step();  // "Yes"
    EXPECT_EQ(scripted->CountRequests("ShowTwoButtonAlert"), 2);
    EXPECT_TRUE(w->app().quitRequested());
}

struct Closer : engine::Component, BackKeyTarget {
    bool open = false;
    // Returns the old flag while clearing it: an open target claims the press once, and a closed
    // one returns false so the press can go to the next candidate.
    bool TakeBack() override { return std::exchange(open, false); }
};

TEST_F(BackKeyTest, BackClosesWhatIsOnTopFirstAndAsksOnlyOnTheStartScreen) {
    auto* back = w->CreateGameObject("back")->AddComponent<AndroidBackButtonHandler>();
    // With this box set, the handler shows it instead of the service alert, hence the zero alert
    // count further down.
    back->quitUI = w->CreateGameObject("quit");
    auto* ui = w->CreateGameObject("ui")->AddComponent<UIManager>();
    auto obj = [&](const char* name) { return w->CreateGameObject(name); };
    ui->mainCanvas = obj("main");
    ui->characterSelectionUI = obj("selection");
    ui->playBtn = w->CreateGameObject("play", ui->mainCanvas->transform);
    ui->settingsUI = obj("settings");
    ui->shareUI = obj("share");
    ui->rewardUI = obj("reward");
    ui->rewardUI->AddComponent<RewardUIController>();
    GameObject* popGo = w->CreateGameObject("popup", ui->characterSelectionUI->transform);
    auto* popUp = popGo->AddComponent<PopUpController>();
    auto* carousel = w->CreateGameObject("carousel")->AddComponent<Closer>();
    w->Step();
    // The quit question depends on this condition, so it is confirmed before anything covers the
    // start screen.
    ASSERT_TRUE(ui->OnStartScreen());

    // Everything open at once (more than a player can reach), closed one press at a time.
    ui->ShowCharacterSelectionScene();
    popUp->ShowPopUp(true);
    carousel->open = true;
    ui->settingsUI->SetActive(true);
    ui->shareUI->SetActive(true);
    ui->rewardUI->SetActive(true);
    // One press is one injection and one step, so anything closing two layers at once fails the
    // checks between presses.
    auto press = [&] {
        input->InjectBack();
        w->Step();
    };
    press();
    EXPECT_FALSE(popUp->gameObject->activeSelf());
    // Each press is checked on two layers, the one that closes and the next one, which must stay.
    // The order is pop-up, reward, share, settings, carousel, selection.
    EXPECT_TRUE(ui->rewardUI->activeSelf());
    press();
    EXPECT_FALSE(ui->rewardUI->activeSelf());
    EXPECT_TRUE(ui->shareUI->activeSelf());
    press();
    EXPECT_FALSE(ui->shareUI->activeSelf());
    press();
    EXPECT_FALSE(ui->settingsUI->activeSelf());
    EXPECT_TRUE(carousel->open);
    press();
    EXPECT_FALSE(carousel->open);
    EXPECT_TRUE(ui->characterSelectionUI->activeSelf());
    // Six layers are open, so after five presses the selection screen is still up and no question
    // may appear.
    EXPECT_FALSE(back->asking());
    press();
    EXPECT_FALSE(ui->characterSelectionUI->activeSelf());
    EXPECT_TRUE(ui->mainCanvas->activeSelf());
    EXPECT_FALSE(back->asking());

    // Only now, on the start screen: the game's own box, which back closes again.
    press();
    EXPECT_TRUE(back->quitUI->activeSelf());
    EXPECT_EQ(scripted->CountRequests("ShowTwoButtonAlert"), 0);
    // A second press dismisses the box and does not count as a yes.
    press();
    EXPECT_FALSE(back->quitUI->activeSelf());
    EXPECT_FALSE(w->app().quitRequested());

    // During a run (no play button) back asks nothing.
    ui->playBtn->SetActive(false);
    press();
    EXPECT_FALSE(back->asking());
    ui->playBtn->SetActive(true);
    press();
    // Confirms while the box is open; the quit request is visible without another step.
    back->Quit();
    EXPECT_TRUE(w->app().quitRequested());
}

TEST_F(BackKeyTest, PremiumSwitchInitialisesAndCountsAsEnabled) {
    EXPECT_FALSE(PremiumFeaturesManager::Enabled());  // missing switch: disabled
    w->CreateGameObject("premium")->AddComponent<PremiumFeaturesManager>();
    // No step is taken first: adding the component is enough to enable the features and send a
    // single Initialize request.
    EXPECT_TRUE(PremiumFeaturesManager::Enabled());
    EXPECT_EQ(scripted->CountRequests("Initialize"), 1);
}

}  // namespace
