// The screens in the whole game scene, drawn headless: every screen renders a picture (written
// as a PNG, into $BEADLINE_SCREENSHOTS when set), and the screen manager is wired to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "../GameTestSupport.h"
#include "collections/CharacterScroller.h"
#include "collections/OnClickCharacter.h"
#include "collections/PopUpController.h"
#include "collections/ScrollViewController.h"
#include "engine/app/AppLoop.h"
#include "engine/app/Assets.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/GameScene.h"
#include "game/data/GameData.h"
#include "game/look/LevelPreview.h"
#include "game/screens/LevelCompleteScreen.h"
#include "game/screens/RewardScreens.h"
#include "game/screens/Screens.h"
#include "game/screens/ShowcaseScreen.h"
#include "play/GameManager.h"
#include "play/PlayerController.h"
#include "screens/AndroidBackButtonHandler.h"
#include "screens/DailyRewardController.h"
#include "screens/PauseController.h"
#include "screens/ShareUIController.h"
#include "screens/UIManager.h"
#include "services/ServicesSystem.h"
#include "services/desktop/DesktopServices.h"
#include "state/Character.h"
#include "state/CharacterManager.h"
#include "state/CoinManager.h"
#include "state/Level.h"
#include "state/LevelManager.h"
#include "state/ScoreManager.h"

namespace beadline {
namespace {

using namespace engine;
using Op = void (UIManager::*)();

class ScreensTest : public ::testing::Test {
  public:
    void SetUp() override {
        data_ = std::make_shared<GameData>();
        std::vector<std::string> errors;
        ASSERT_TRUE(GameData::Load(std::string(BEADLINE_SOURCE_DIR) + "/assets", *data_, errors))
            << (errors.empty() ? "" : errors[0]);
        ASSERT_TRUE(data_->LoadLevels("", errors)) << (errors.empty() ? "" : errors[0]);
        content_ = GameContent::Make(*data_);
        test::ResetProcessState();
    }
    void TearDown() override { test::ResetProcessState(); }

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

// Every screen and every level in play, at a 9:16 phone's size (540 x 960) and, when the
// pictures are being written for the docs, at a taller phone's (412 x 915, in a folder of its
// own).
// The levels in play are drawn only for the docs: they are the same scene as "playing".
void DrawEveryScreen(ScreensTest& t, const std::string& folder, int width, int height, bool levels);

TEST_F(ScreensTest, EveryScreenRenders) {
    const char* env = std::getenv("BEADLINE_SCREENSHOTS");
    test::TempDir tmp;
    const bool docs = env && *env;
    const std::string folder = docs ? env : tmp.str();
    DrawEveryScreen(*this, folder, 540, 960, docs);
    if (docs) DrawEveryScreen(*this, folder + "/412x915", 412, 915, true);
}

void DrawEveryScreen(ScreensTest& t, const std::string& folder, int width, int height,
                     bool levels) {
    std::filesystem::create_directories(folder);
    test::TempDir tmp;
    GameManager::SetGameCount(0);

    AppLoop::Options options;
    options.headless = true;
    options.window.width = width;
    options.window.height = height;
    std::string notice, error;
    auto loop = AppLoop::Create(options, notice, error);
    ASSERT_TRUE(loop) << error;
    World world(loop->clockMode(), 7);
    world.time().SetTargetFrameRate(30);
    world.SetPrefs(PrefsStore::Open(tmp.File("prefs.sqlite")));
    loop->Attach(world);
    world.AddSystem<services::ServicesSystem>(std::make_unique<services::DesktopServices>(world));
    UIManager* ui = t.Load(world);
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
    // The back key on the start screen asks, in the game's own box; back again closes it.
    auto* back = world.FindObjectOfType<AndroidBackButtonHandler>();
    ASSERT_NE(back, nullptr);
    back->GoBack();
    ASSERT_TRUE(back->quitUI && back->quitUI->activeSelf());
    shoot("quit", 0.6);
    back->GoBack();
    EXPECT_FALSE(back->quitUI->activeSelf());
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
    ScrollViewController* grid = world.FindObjectOfType<ScrollViewController>();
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
    // Each tab's 3D carousel, opened from the collection screen; back leaves it.
    struct Tab {
        Op tab;
        const char* shot;
    };
    for (Tab tab : {Tab{&UIManager::ShowCharacterScoller, "showcase-balls"},
                    Tab{&UIManager::ShowLevelScoller, "showcase-levels"},
                    Tab{&UIManager::ShowBackGroundScoller, "showcase-scenes"}}) {
        (ui->*tab.tab)();
        GameObject* view3d = world.Find("3D View");
        ASSERT_NE(view3d, nullptr);
        view3d->GetComponent<Button>()->Click();
        EXPECT_FALSE(ui->characterSelectionUI->activeSelf());
        shoot(tab.shot, 1.0);
        back->GoBack();
        world.Step();
        EXPECT_TRUE(ui->characterSelectionUI->activeSelf());
    }
    ui->ShowCharacterScoller();
    back->GoBack();
    EXPECT_FALSE(ui->characterSelectionUI->activeSelf());

    ui->StartGame();
    // A new player's first run: the hint over the shooter, the next ball beside it.
    shoot("playing", 4.0);
    PlayerController* player = GameManager::Instance()->playerController.get();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->hint && player->hint->activeSelf());
    EXPECT_TRUE(player->nextBallView && player->nextBallView->activeSelf());
    // The pause panel. The game clock stands still under it, so the picture is taken after
    // frames stepped by hand (the panel's own animation runs on real time).
    auto* pause = world.FindObjectOfType<PauseController>();
    ASSERT_NE(pause, nullptr);
    pause->Pause();
    for (int k = 0; k < 20; ++k)
        world.Step();
    {
        AppLoop::Stop stop;
        stop.frames = 1;
        stop.screenshotAt = world.time().now();
        stop.screenshotPath = folder + "/pause.png";
        AppLoop::Result r = loop->Run(world, stop);
        EXPECT_TRUE(r.screenshotWritten);
        EXPECT_TRUE(LooksDrawn(stop.screenshotPath));
        shots.push_back("pause");
    }
    back->GoBack();  // back resumes
    EXPECT_FALSE(pause->IsPaused());
    if (ScoreManager* score = ScoreManager::Instance()) score->AddScore(1250);
    // The run is lost as a ball reaching the end loses it, so the sharer takes its picture.
    PlayerController::PlayerDied.Raise();
    shoot("game-over", 1.4);
    EXPECT_TRUE(ui->newBestScore->activeSelf());
    ASSERT_TRUE(ui->shareUI);
    EXPECT_FALSE(ui->shareUI->activeSelf()) << "the game-over screen comes first";
    // A new best: the share screen follows the game-over screen, by itself.
    shoot("share", 1.2);
    EXPECT_TRUE(ui->shareUI->activeSelf());
    if (auto* share = ui->shareUIController.get()) {
        share->SwitchFormat();
        shoot("share-png", 0.6);
        share->SwitchFormat();
    }
    ui->HideShareUI();
    ui->ShowRewardUI(45);
    shoot("reward", 3.5);
    ui->HideRewardUI();
    world.Step();
    ui->ShowLeaderboardUI();  // the first press signs in
    world.Step();
    ui->ShowLeaderboardUI();
    shoot("leaderboard", 0.6);
    back->GoBack();
    world.Step();
    ui->ShowAchievementsUI();
    shoot("achievements", 0.6);
    back->GoBack();
    // A won level, with coins enough to buy the next one from the panel.
    if (auto* complete = world.FindObjectOfType<screens::LevelCompleteScreen>()) {
        if (CoinManager* coins = CoinManager::Instance()) coins->AddCoins(500);
        complete->Show();
        shoot("level-complete", 0.6);
        complete->panel->SetActive(false);
        if (CoinManager* coins = CoinManager::Instance()) coins->RemoveCoins(500);
    }

    EXPECT_EQ(shots.size(), 19u);
    if (!levels) return;
    // Each level in play, through the game's own restart with that level chosen.
    LevelManager* manager = LevelManager::Instance();
    ASSERT_NE(manager, nullptr);
    for (size_t i = 0; i < manager->levelTests.size(); ++i) {
        manager->SetCurrentLevelIndex(static_cast<int>(i));
        GameManager::Instance()->RestartGame(0.0f);
        world.Step();
        world.Step();
        std::string name = manager->levelTests[i].level
                               ? manager->levelTests[i].level->GetComponent<Level>()->levelName
                               : std::to_string(i);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        shoot("level-" + std::to_string(i + 1) + "-" + name, 6.0);
    }
    EXPECT_EQ(shots.size(), 19u + manager->levelTests.size());
}

// A player's screen draws each level's picture when it is first shown, in the middle of some
// other drawing; a headless run draws them all at start. The pictures are the same, and the
// drawing they interrupt goes on into its own target with its own clip.
TEST_F(ScreensTest, LevelPicturesDrawnWhenShownMatchThoseDrawnAtStart) {
    auto pictures = [this](bool onDemand) {
        std::vector<std::vector<uint8_t>> out;
        test::TempDir tmp;
        AppLoop::Options options;
        options.headless = true;
        options.window.width = 540;
        options.window.height = 960;
        std::string notice, error;
        auto loop = AppLoop::Create(options, notice, error);
        EXPECT_TRUE(loop) << error;
        if (!loop) return out;
        World world(loop->clockMode(), 7);
        world.SetPrefs(PrefsStore::Open(tmp.File("prefs.sqlite")));
        loop->Attach(world);
        loop->renderer()->SetDrawOnDemand(onDemand);
        world.AddSystem<services::ServicesSystem>(
            std::make_unique<services::DesktopServices>(world));
        EXPECT_NE(Load(world), nullptr);
        LevelManager* lm = LevelManager::Instance();
        EXPECT_TRUE(lm && !lm->levelTests.empty());
        if (!lm) return out;
        RenderDevice& device = *loop->renderer()->device();
        auto other = RenderTexture::Create(32, 32);
        device.SetTarget(other);
        device.SetClip(ScreenRect{1, 2, 3, 4});
        for (const LevelTest& entry : lm->levelTests) {
            EXPECT_TRUE(entry.levelImage && entry.levelImage->texture);
            if (!entry.levelImage || !entry.levelImage->texture) continue;
            const auto& tex = entry.levelImage->texture;
            // Drawn only when first read, whether the run draws every frame or on demand.
            EXPECT_FALSE(tex->ready()) << onDemand;
            const uint8_t* p = tex->data();
            out.emplace_back(p, p + static_cast<size_t>(tex->pitch()) * tex->height());
            EXPECT_EQ(device.target(), other);
            EXPECT_TRUE(device.clip() && device.clip()->y == 2.0f && device.clip()->h == 4.0f);
        }
        device.SetTarget(nullptr);
        test::ResetProcessState();
        return out;
    };
    const auto atStart = pictures(true);
    const auto whenShown = pictures(false);
    ASSERT_EQ(atStart.size(), whenShown.size());
    for (size_t i = 0; i < atStart.size(); ++i)
        EXPECT_TRUE(atStart[i] == whenShown[i]) << "level " << i;
}

// A level picture promised for later builds the very objects the picture drawn at once builds
// (the ids a headless run's trace names come after them), and drawing it later takes no id
// from the game's own objects.
TEST_F(ScreensTest, ALevelPictureForLaterTakesTheIdsOfOneDrawnAtOnce) {
    AppLoop::Options loopOptions;
    loopOptions.headless = true;
    std::string notice, error;
    auto loop = AppLoop::Create(loopOptions, notice, error);
    ASSERT_TRUE(loop) << error;
    World world(loop->clockMode(), 1);
    loop->Attach(world);
    Renderer* renderer = loop->renderer();
    ASSERT_TRUE(renderer && renderer->device());
    GameData data;
    std::vector<std::string> errors;
    ASSERT_TRUE(GameData::Load(engine::Assets::DefaultRoot(), data, errors));
    ASSERT_TRUE(data.LoadLevels(engine::Assets::DefaultRoot() + "/levels/02-serpent.json", errors));
    ASSERT_FALSE(data.levels.empty());
    LevelPictureOptions options;
    options.width = 135;
    options.height = 270;
    auto idsTaken = [](auto&& make) {
        const uint64_t before = engine::Object::NextInstanceId();
        auto picture = make();
        const uint64_t after = engine::Object::NextInstanceId();
        return std::make_pair(after - before, picture);
    };
    const auto [drawnIds, drawn] = idsTaken(
        [&] { return RenderLevelThumbnail(*renderer->device(), data.levels[0], options); });
    const auto [laterIds, later] =
        idsTaken([&] { return DeferLevelThumbnail(*renderer->device(), data.levels[0], options); });
    ASSERT_TRUE(drawn && later);
    EXPECT_EQ(laterIds, drawnIds);
    EXPECT_FALSE(later->ready());
    const uint64_t before = engine::Object::NextInstanceId();
    const uint8_t* p = later->data();  // drawn now
    EXPECT_EQ(engine::Object::NextInstanceId(), before + 1);
    EXPECT_TRUE(
        std::equal(p, p + static_cast<size_t>(later->pitch()) * later->height(), drawn->data()));
}

// Each carousel as the collection screen opens it: the items beside the centred one stand on
// the screen, and the centred item of a carousel of cells is drawn no larger than the size its
// labels are rasterised for (larger, they are stretched and blurred).
TEST_F(ScreensTest, CarouselsShowTheirNeighboursAndDrawTheCentreSharp) {
    test::GameWorld w;
    UIManager* ui = Load(*w);
    ASSERT_NE(ui, nullptr);
    ui->ShowCharacterSelectionScene();
    struct Tab {
        Op tab;
        const char* name;
    };
    for (Tab tab : {Tab{&UIManager::ShowCharacterScoller, "Ball Carousel"},
                    Tab{&UIManager::ShowLevelScoller, "Level Carousel"},
                    Tab{&UIManager::ShowBackGroundScoller, "Scene Carousel"}}) {
        (ui->*tab.tab)();
        w->Find("3D View")->GetComponent<Button>()->Click();
        w->Step();
        w->Step();
        GameObject* root = w->Find(tab.name);
        GameObject* camGo = w->Find("Carousel Camera");
        ASSERT_TRUE(root && camGo) << tab.name;
        auto* cam = camGo->GetComponent<Camera>();
        // The items are the carousel's children; the centred one is the one drawn largest.
        std::vector<Transform*> items = root->transform->children();
        ASSERT_GE(items.size(), 3u) << tab.name;
        Transform* centre = *std::max_element(items.begin(), items.end(), [](auto* a, auto* b) {
            return a->lossyScale().x < b->lossyScale().x;
        });
        Vector3 c = cam->WorldToScreenPoint(centre->position());
        float width = static_cast<float>(Screen::Width(*w));
        EXPECT_NEAR(c.x, width * 0.5f, width * 0.05f) << tab.name;
        int left = 0, right = 0;
        for (Transform* item : items) {
            if (item == centre) continue;
            Vector3 p = cam->WorldToScreenPoint(item->position());
            // In front of the camera, its middle on the screen, beside the centred item.
            if (p.z <= 0.0f || p.x < 0.0f || p.x > width || std::fabs(p.x - c.x) < 1.0f) continue;
            EXPECT_LT(item->lossyScale().x, centre->lossyScale().x) << tab.name;
            (p.x < c.x ? left : right)++;
        }
        // The first item, current at launch, has no left neighbour in a row; the ring wraps.
        EXPECT_GE(right, 1) << tab.name;
        if (root->GetComponent<CharacterScroller>()) {
            EXPECT_GE(left, 1) << tab.name;
        }
        if (root->GetComponent<Canvas>()) {
            float canvasPpu =
                cam->PixelsPerUnitAt(cam->WorldToScreenPoint(root->transform->position()).z) *
                root->transform->lossyScale().x;
            float centrePpu = cam->PixelsPerUnitAt(c.z) * centre->lossyScale().x;
            EXPECT_LE(centrePpu, canvasPpu * 1.001f) << tab.name;
        }
        w->Find("Showcase")->GetComponent<screens::ShowcaseScreen>()->Close();
        w->Step();
    }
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

// A won level offers the next one: played when owned, bought and played when the coins cover
// it, and only named with its price when they do not.
TEST_F(ScreensTest, TheLevelCompletePanelPlaysOrBuysTheNextLevel) {
    struct Case {
        const char* name;
        bool owned;
        int extraCoins;  // beyond the next level's price
        bool button;
        const char* label;
        bool plays;
    } cases[] = {
        {"owned", true, -1, true, "NEXT LEVEL", true},
        {"affordable", false, 5, true, "UNLOCK", true},
        {"too dear", false, -1, false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ResetProcessState();
        test::GameWorld w;
        ASSERT_NE(Load(*w), nullptr);
        auto* screen = w->FindObjectOfType<screens::LevelCompleteScreen>();
        LevelManager* levels = LevelManager::Instance();
        ASSERT_TRUE(screen && levels && levels->levelTests.size() >= 2);
        levels->SetCurrentLevelIndex(0);
        Level* next = levels->levelTests[1].level->GetComponent<Level>();
        ASSERT_FALSE(next->IsUnlocked());
        if (c.owned) w->prefs().SetInt(next->levelName, 1);
        CoinManager* coins = CoinManager::Instance();
        coins->RemoveCoins(coins->Coins());
        coins->AddCoins(next->price + c.extraCoins);
        const int before = coins->Coins();
        screen->Show();
        EXPECT_EQ(screen->nextButton->activeSelf(), c.button);
        if (c.label) {
            EXPECT_EQ(screen->nextButtonText->text.rfind(c.label, 0), 0u)
                << screen->nextButtonText->text;
        }
        screen->PlayNext();
        EXPECT_EQ(levels->CurrentLevelIndex(), c.plays ? 1 : 0);
        EXPECT_EQ(next->IsUnlocked(), c.owned || c.plays);
        EXPECT_EQ(coins->Coins(), c.owned || !c.plays ? before : before - next->price);
    }
}

}  // namespace
}  // namespace beadline
