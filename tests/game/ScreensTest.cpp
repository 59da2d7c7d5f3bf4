// The screens in the whole game scene, drawn headless: every screen renders a picture (written
// as a PNG, into $BEADLINE_SCREENSHOTS when set), and the screen manager is wired to them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../GameTestSupport.h"
#include "collections/OnClickCharacter.h"
#include "collections/PopUpController.h"
#include "collections/ScrollViewController.h"
#include "engine/app/AppLoop.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "game/GameScene.h"
#include "game/data/GameData.h"
#include "game/screens/RewardScreens.h"
#include "game/screens/Screens.h"
#include "play/GameManager.h"
#include "screens/DailyRewardController.h"
#include "screens/UIManager.h"
#include "services/ServicesSystem.h"
#include "services/desktop/DesktopServices.h"
#include "state/Character.h"
#include "state/CharacterManager.h"
#include "state/CoinManager.h"
#include "state/ScoreManager.h"

namespace beadline {
namespace {

using namespace engine;
using Op = void (UIManager::*)();

class ScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        data_ = std::make_shared<GameData>();
        std::vector<std::string> errors;
        ASSERT_TRUE(GameData::Load(std::string(BEADLINE_SOURCE_DIR) + "/assets", *data_, errors))
            << (errors.empty() ? "" : errors[0]);
        ASSERT_TRUE(data_->LoadLevels("", errors)) << (errors.empty() ? "" : errors[0]);
        content_ = GameContent::Make(*data_);
        GameManager::SetGameCount(0);
    }
    void TearDown() override { GameManager::SetGameCount(0); }

    // The game scene with its screens, in `world`.
    UIManager* Load(World& world) {
        GameScene::Register(world, data_, content_, {});
        EXPECT_TRUE(world.LoadSceneNow(GameScene::kName));
        // Until the scene builder makes the screens itself, they are added here.
        if (!world.FindObjectOfType<UIManager>()) {
            if (!DailyRewardController::Instance()) BuildServiceManagers(world, data_->tuning);
            BuildScreens(world, *data_, refs_);
        }
        world.Step();
        return world.FindObjectOfType<UIManager>();
    }

    std::shared_ptr<GameData> data_;
    std::shared_ptr<const GameContent> content_;
    ScreenRefs refs_;
};

// A picture with some variety: not a blank or single-colour frame.
bool LooksDrawn(const std::string& path) {
    auto tex = Texture::LoadPNG(path);
    if (!tex) return false;
    uint32_t first = tex->GetPixel32(0, 0);
    int differing = 0;
    for (int y = 0; y < tex->height(); y += 16)
        for (int x = 0; x < tex->width(); x += 16)
            differing += tex->GetPixel32(x, y) != first;
    return differing > 20;
}

TEST_F(ScreensTest, EveryScreenRenders) {
    const char* env = std::getenv("BEADLINE_SCREENSHOTS");
    test::TempDir tmp;
    const std::string folder = env && *env ? env : tmp.str();
    std::filesystem::create_directories(folder);

    AppLoop::Options options;
    options.headless = true;
    options.window.width = 540;
    options.window.height = 960;
    std::string notice, error;
    auto loop = AppLoop::Create(options, notice, error);
    ASSERT_TRUE(loop) << error;
    World world(loop->clockMode(), 7);
    world.time().SetTargetFrameRate(30);
    world.SetPrefs(PrefsStore::Open(tmp.File("prefs.sqlite")));
    loop->Attach(world);
    world.AddSystem<services::ServicesSystem>(std::make_unique<services::DesktopServices>(world));
    UIManager* ui = Load(world);
    ASSERT_NE(ui, nullptr);

    std::vector<std::string> shots;
    auto shoot = [&](const std::string& name, double seconds) {
        AppLoop::Stop stop;
        stop.seconds = world.time().now() + seconds;
        stop.screenshotAt = world.time().now() + seconds - 0.05;
        stop.screenshotPath = folder + "/" + name + ".png";
        AppLoop::Result r = loop->Run(world, stop);
        EXPECT_TRUE(r.screenshotWritten) << name;
        EXPECT_TRUE(LooksDrawn(stop.screenshotPath)) << name;
        shots.push_back(name);
    };

    shoot("start", 1.0);
    ui->ShowSettingsUI();
    shoot("settings", 0.6);
    ui->HideSettingsUI();

    if (CoinManager* coins = CoinManager::Instance()) coins->AddCoins(300);
    ui->ShowCharacterSelectionScene();
    shoot("selection-balls", 0.5);
    ui->ShowLevelScoller();
    shoot("selection-levels", 0.5);
    ui->ShowBackGroundScoller();
    shoot("selection-scenes", 0.5);
    ui->ShowCharacterScoller();
    // Offer the first character that is still locked.
    ScrollViewController* grid =
        refs_.grid ? refs_.grid.get() : world.FindObjectOfType<ScrollViewController>();
    ASSERT_NE(grid, nullptr);
    for (int i = 0; i < grid->transform->childCount(); ++i) {
        GameObject* cell = grid->transform->GetChild(i)->gameObject;
        auto* record = cell->GetComponent<Character>();
        if (cell->activeSelf() && record && !record->IsUnlocked()) {
            cell->GetComponent<Button>()->Click();
            break;
        }
    }
    ASSERT_NE(PopUpController::Instance(), nullptr);
    EXPECT_TRUE(PopUpController::Instance()->gameObject->activeSelf());
    shoot("selection-popup", 0.6);
    PopUpController::Instance()->HidePopUp();
    // Each tab's 3D carousel, opened from the collection screen.
    struct Tab {
        Op tab;
        const char* shot;
    };
    for (Tab t : {Tab{&UIManager::ShowCharacterScoller, "showcase-balls"},
                  Tab{&UIManager::ShowLevelScoller, "showcase-levels"},
                  Tab{&UIManager::ShowBackGroundScoller, "showcase-scenes"}}) {
        (ui->*t.tab)();
        GameObject* view3d = world.Find("3D View");
        ASSERT_NE(view3d, nullptr);
        view3d->GetComponent<Button>()->Click();
        EXPECT_FALSE(ui->characterSelectionUI->activeSelf());
        shoot(t.shot, 1.0);
        world.Find("Showcase Back")->GetComponent<Button>()->Click();
        world.Step();
        EXPECT_TRUE(ui->characterSelectionUI->activeSelf());
    }
    ui->ShowCharacterScoller();
    ui->CloseCharacterSelectionScene();

    ui->StartGame();
    shoot("playing", 4.0);
    if (ScoreManager* score = ScoreManager::Instance()) score->AddScore(1250);
    ui->EndGame();
    shoot("share", 2.0);
    ui->HideShareUI();
    shoot("game-over", 0.4);
    EXPECT_TRUE(ui->newBestScore->activeSelf());
    ui->ShowRewardUI(45);
    shoot("reward", 3.5);
    ui->HideRewardUI();
    world.Step();
    ui->ShowLeaderboardUI();  // the first press signs in
    world.Step();
    ui->ShowLeaderboardUI();
    shoot("leaderboard", 0.6);
    EXPECT_EQ(shots.size(), 14u);
}

TEST_F(ScreensTest, ButtonsCallTheirOperations) {
    test::GameWorld w;
    UIManager* ui = Load(*w);
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(ui->playBtn && ui->menuButtons && ui->settingsUI);
    auto click = [](GameObject* go) { go->GetComponent<Button>()->Click(); };
    // The settings button is the first of the menu row, the collection button the second.
    click(ui->menuButtons->transform->GetChild(0)->gameObject);
    EXPECT_TRUE(ui->settingsUI->activeSelf());
    click(ui->settingsUI->transform->Find("Panel")->Find("Close")->gameObject);
    EXPECT_FALSE(ui->settingsUI->activeSelf());
    click(ui->menuButtons->transform->GetChild(1)->gameObject);
    EXPECT_TRUE(ui->characterSelectionUI->activeSelf());
    click(ui->btnSelectLevel.get());
    EXPECT_EQ(ui->currentTab, "Level");
    ui->CloseCharacterSelectionScene();
    EXPECT_TRUE(ui->playBtn->activeSelf());
    click(ui->playBtn.get());
    EXPECT_EQ(GameManager::Instance()->GameState(), GameState::Playing);
    EXPECT_FALSE(ui->playBtn->activeSelf());
}

}  // namespace
}  // namespace beadline
