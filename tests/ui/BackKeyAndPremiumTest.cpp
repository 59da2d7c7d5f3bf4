// The back key asks before quitting; the premium switch initialises the services.
#include <gtest/gtest.h>

#include "../GameTestSupport.h"
#include "engine/input/Input.h"
#include "services/ServicesSystem.h"
#include "services/scripted/ScriptedServices.h"
#include "ui/AndroidBackButtonHandler.h"
#include "ui/PremiumFeaturesManager.h"

using namespace beadline;

namespace {

struct BackKeyTest : ::testing::Test {
    test::GameWorld w;
    // Members are initialised in the order of declaration, so the world above must stay before
    // this line.
    engine::Input* input = w->AddSystem<engine::Input>();
    services::ScriptedServices* scripted = nullptr;
    void SetUp() override {
        auto s = std::make_unique<services::ScriptedServices>();
        // The plain pointer is taken before the move, which hands ownership to the services system
        // and leaves s empty.
        scripted = s.get();
        w->AddSystem<services::ServicesSystem>(std::move(s));
    }
};

TEST_F(BackKeyTest, TwoReleasesOpenTwoAlertsAndYesQuits) {
    w->CreateGameObject("back")->AddComponent<AndroidBackButtonHandler>();
    w->Step();
    scripted->alertAnswers = {1, 0};  // "No" to the first, "Yes" to the second
    input->InjectBack();
    // A step after each injected key lets the handler see two separate releases, not one.
    w->Step();
    input->InjectBack();
    w->Step();
    EXPECT_EQ(scripted->CountRequests("ShowTwoButtonAlert"), 2);
    const auto* req = scripted->LastRequest("ShowTwoButtonAlert");
    // Ends the test here if no request was found, since the next line dereferences the pointer.
    ASSERT_NE(req, nullptr);
    EXPECT_EQ(req->fields.dump().find("Exit Game") != std::string::npos, true);
    // The answer does not act within the step that opens the alert, so further steps let it arrive
    // and the quit follow.
    w->Step();
    w->Step();
    EXPECT_TRUE(w->app().quitRequested());
}

TEST_F(BackKeyTest, NoAnswerDoesNotQuit) {
    w->CreateGameObject("back")->AddComponent<AndroidBackButtonHandler>();
    scripted->alertAnswers = {1};
    input->InjectBack();
    // Four steps are one more than the other test runs after its "Yes" key press, so a wrong quit
    // would have had time to show.
    for (int i = 0; i < 4; ++i)
        w->Step();
    EXPECT_EQ(scripted->CountRequests("ShowTwoButtonAlert"), 1);
    EXPECT_FALSE(w->app().quitRequested());
}

TEST_F(BackKeyTest, PremiumSwitchInitialisesAndCountsAsEnabled) {
    EXPECT_FALSE(PremiumFeaturesManager::Enabled());  // missing switch: disabled
    w->CreateGameObject("premium")->AddComponent<PremiumFeaturesManager>();
    // No step is run before this, so adding the component is enough to enable the features and
    // send the request.
    EXPECT_TRUE(PremiumFeaturesManager::Enabled());
    EXPECT_EQ(scripted->CountRequests("Initialize"), 1);
}

}  // namespace
