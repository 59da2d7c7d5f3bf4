// The reward and share screens as built for the game, and the service components' tuning from
// the game data.
#include <gtest/gtest.h>

#include <fstream>

#include "../services/GameServicesFixture.h"
#include "../services/ServicesTestSupport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/data/Tuning.h"
#include "game/screens/RewardScreens.h"
#include "game/screens/ShareScreen.h"
#include "screens/AchievementUnlocker.h"
#include "screens/AdDisplayer.h"
#include "screens/DailyRewardController.h"
#include "screens/PremiumFeaturesManager.h"
#include "screens/RatingRequester.h"
#include "screens/RewardUIController.h"
#include "screens/ScreenshotSharer.h"
#include "screens/ShareUIController.h"
#include "services/ClipPlayer.h"
#include "state/CoinManager.h"

using namespace beadline;

namespace {

// Gives each test a canvas to hang the built screens on, in a world that already has the scripted
// services.
struct Built : test::ServicesWorld {
    engine::GameObject* canvas = nullptr;
    void SetUp() override {
        canvas = w->CreateGameObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::RectTransform>();
    }
    // The text itself must be well-formed, since json::parse throws. Only the values in it can be
    // wrong, and those come back through errors.
    bool Validate(const std::string& text, Tuning& out, std::vector<std::string>& errors) {
        return Tuning::Validate(nlohmann::json::parse(text), "test.json", out, errors);
    }
};

TEST_F(Built, TheGameDataTunesTheServiceComponents) {
    std::ifstream in(std::string(BEADLINE_SOURCE_DIR) + "/assets/game.json");
    nlohmann::json doc = nlohmann::json::parse(in);
    Tuning tuning;
    std::vector<std::string> errors;
    ASSERT_TRUE(Tuning::Validate(doc, "game.json", tuning, errors))
        << ::testing::PrintToString(errors);
    // The instances are looked up straight after this call with no frame run between, so the
    // managers have to register while they are being built.
    BuildServiceManagers(*w, tuning);
    ASSERT_NE(AchievementUnlocker::Instance(), nullptr);
    const auto& list = AchievementUnlocker::Instance()->achievements;
    ASSERT_FALSE(list.empty());
    // Scores must rise strictly, so two achievements at the same score fail too. Starting at 1
    // keeps i - 1 in range.
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_LT(list[i - 1].scoreToUnlock, list[i].scoreToUnlock);
    EXPECT_EQ(list.front().achievementName, "Score10");
    ASSERT_NE(AdDisplayer::Instance(), nullptr);
    EXPECT_EQ(AdDisplayer::Instance()->gamesPerInterstitial, 3);
    ASSERT_NE(DailyRewardController::Instance(), nullptr);
    ASSERT_NE(RatingRequester::Instance(), nullptr);
    ASSERT_NE(ScreenshotSharer::Instance(), nullptr);
    // The shipped game data must carry no key, so putting one into game.json fails this test.
    EXPECT_TRUE(ScreenshotSharer::Instance()->giphyApiKey.empty());

    // A reloaded scene's copies remove themselves.
    size_t objects = w->objectCount();
    BuildServiceManagers(*w, tuning);
    EXPECT_EQ(w->objectCount(), objects);
}

TEST_F(Built, BadValuesAreRefusedWithoutEchoingSecrets) {
    // For a value outside a fixed list the fragment is one of the allowed names, so the message
    // has to offer the choices: "Left" is answered with a text that contains "Bottom". List items
    // are counted from 0, so the stray 3 after one good achievement is item 1.
    struct Case {
        const char* doc;
        const char* fragment;
    } cases[] = {
        {R"({"AdDisplayer": {"bannerAdPosition": "Left"}})", "Bottom"},
        {R"({"RatingRequester": {"requestMode": 7}})", "GameBased"},
        {R"({"AchievementUnlocker": {"achievements": [{"achievementName": "A", "scoreToUnlock": 1}, 3]}})",
         "item 1"},
        // Without its score an achievement would unlock at the first point.
        {R"({"AchievementUnlocker": {"achievements": [{"achievementName": "A"}]}})",
         "scoreToUnlock: missing"},
        {R"({"AchievementUnlocker": {"achievements": [{"achievementName": "A", "scoreToUnlock": -5}]}})",
         "expected 0 or more"},
        {R"({"AchievementUnlocker": {"achievements": [{"score": 3}]}})", "unknown key"},
        {R"({"ScreenshotSharer": {"gifThreadPriority": "Urgent"}})", "BelowNormal"},
        {R"({"ScreenshotSharer": {"giphyApiKey": 12345678}})", "expected a text"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message from an earlier document can't satisfy a later one.
        Tuning t;
        std::vector<std::string> errors;
        EXPECT_FALSE(Validate(c.doc, t, errors)) << c.doc;
        std::string all = ::testing::PrintToString(errors);
        EXPECT_NE(all.find(c.fragment), std::string::npos) << all;
        // Only the giphyApiKey case holds this number. Its error must say that a text is expected
        // without repeating the value, which would put a key into the log.
        EXPECT_EQ(all.find("12345678"), std::string::npos) << all;
    }
    Tuning t;
    std::vector<std::string> errors;
    // A listed value may be given by number or by name: 0 passes for the banner position here,
    // while the 7 above is refused for the request mode.
    EXPECT_TRUE(Validate(
        R"({"AdDisplayer": {"bannerAdPosition": 0}, "ShareUIController": {"scaleMode": "AutoWidth"},
            "ScreenshotSharer": {"sharedImageFormat": "PNG", "giphyApiKey": "k"}})",
        t, errors))
        << ::testing::PrintToString(errors);
}

// The screen is built inactive and must be switched on before Reward starts its animation. The
// coins are checked after seven seconds of game time, once the animation has had time to finish.
TEST_F(Built, TheRewardScreenRunsItsAnimationAndCloses) {
    auto* coins = Add<CoinManager>("coins");
    engine::GameObject* screen = BuildRewardScreen(*w, canvas->transform);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->activeSelf());
    ASSERT_NE(screen->transform->Find("Close"), nullptr);
    auto* controller = screen->GetComponent<RewardUIController>();
    ASSERT_NE(controller, nullptr);
    // The parts are wired by the builder, so a missing one stops the test here and isn't followed
    // as a null pointer further down.
    ASSERT_TRUE(controller->animatedGiftBox && controller->reward && controller->rewardText &&
                controller->congratsText && controller->sunburst);
    // The gain is measured against the balance at the start, so the test doesn't depend on what
    // the manager begins with.
    int before = coins->Coins();
    screen->SetActive(true);
    controller->Reward(25);
    w.RunSeconds(7.0);
    EXPECT_EQ(coins->Coins(), before + 25);
    EXPECT_EQ(controller->rewardText->text, "25");
    controller->Close();
    EXPECT_FALSE(screen->activeSelf());
}

// The premium and sharing managers are in place before the screen is built and woken, and the clip
// is set while the screen is still inactive, so it is there when the screen starts up.
TEST_F(Built, TheShareScreenWakesWiredAndShares) {
    Add<PremiumFeaturesManager>("premium");
    Add<ScreenshotSharer>("sharer");
    ShareUIController* ui = BuildShareScreen(*w, canvas->transform);
    ASSERT_NE(ui, nullptr);
    EXPECT_FALSE(ui->gameObject->activeSelf());
    ASSERT_NE(ui->transform->Find("Close"), nullptr);
    ui->AnimClip = services::servicestest::SyntheticClip(32, 48, 6, 15);
    ui->gameObject->SetActive(true);
    w->Step();
    w->Step();  // the clip loader waits a frame
    EXPECT_TRUE(ui->toolbar->activeSelf());
    EXPECT_FALSE(ui->statusbar->activeSelf());
    EXPECT_FALSE(ui->modal->activeSelf());
    ASSERT_NE(ui->player(), nullptr);
    EXPECT_TRUE(ui->player()->isPlaying());

    // The toolbar's buttons: PNG, GIF again, then share the clip.
    ui->pngButton->Click();
    EXPECT_EQ(ui->ImageType, ImageFormat::PNG);
    // A second click leaves PNG chosen, so the button selects a format and doesn't toggle between
    // the two.
    ui->pngButton->Click();
    EXPECT_EQ(ui->ImageType, ImageFormat::PNG);
    ui->gifButton->Click();
    EXPECT_EQ(ui->ImageType, ImageFormat::GIF);
    // The share button is found by its name under the toolbar, so renaming or moving it in the
    // builder breaks this lookup.
    auto* share = ui->toolbar->transform->Find("ShareButton");
    ASSERT_NE(share, nullptr);
    share->gameObject->GetComponent<engine::Button>()->Click();
    // The export is asked for within the click itself, while the share request is looked for two
    // frames later. Exactly one of each also shows that the click handler isn't wired twice.
    EXPECT_EQ(scripted->CountRequests("ExportGif"), 1);
    w->Step();
    w->Step();
    EXPECT_EQ(scripted->CountRequests("ShareURL"), 1);
}

}  // namespace
