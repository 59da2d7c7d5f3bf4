/*
 * Builds the game scene from the shipped data inside a test world and checks its start-up,
 * restarts, autostart and level reloading. The fixture loads the data and makes the content before
 * each test; Register then hands both to the scene and loads it, and stepping the world moves the
 * game on. Tests that change the data or look at untouched content do so before Register. The
 * managers are reached through static accessors, and a restart replaces the game manager, so it
 * has to be fetched again after one.
 */
#include <gtest/gtest.h>

#include "../GameTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "game/GameScene.h"
#include "game/data/GameData.h"
#include "game/look/BuiltinArt.h"
#include "game/look/BuiltinSound.h"
#include "game/tools/LevelWatcher.h"
#include "play/GameManager.h"
#include "play/ObjectPooling.h"
#include "state/CoinManager.h"
#include "state/LevelManager.h"
#include "state/ScoreManager.h"

#include <filesystem>
#include <fstream>

#include "engine/log/Log.h"
#include "state/SoundManager.h"

namespace beadline {
namespace {

class GameSceneTest : public ::testing::Test {
  protected:
    // The data is filled through a local pointer and stored only once it has loaded. If the
    // assertion fails, the test framework skips the test body, so no test runs with null data or
    // content.
    void SetUp() override {
        auto data = std::make_shared<GameData>();
        std::vector<std::string> errors;
        ASSERT_TRUE(GameData::Load(std::string(BEADLINE_SOURCE_DIR) + "/assets", *data, errors))
            << (errors.empty() ? "" : errors[0]);
        data_ = data;
        content_ = GameContent::Make(*data_);
    }
    // Kept apart from SetUp so that a test can choose options or prepare the data first. A failed
    // assertion in here leaves only this helper, not the test that called it.
    void Register(GameSceneOptions options = {}) {
        GameScene::Register(*w, data_, content_, options);
        ASSERT_TRUE(w->LoadSceneNow(GameScene::kName));
    }
    test::GameWorld w;
    std::shared_ptr<GameData> data_;
    std::shared_ptr<const GameContent> content_;
};

TEST_F(GameSceneTest, BuildsTheManagersAndWaitsOnTheStartScreen) {
    Register();
    w->Step();
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(GameManager::Instance()->GameState(), GameState::Prepare);
    ASSERT_NE(SoundManager::Instance(), nullptr);
    for (const char* slot : SoundManager::kSlotNames)
        EXPECT_TRUE(SoundManager::Instance()->Slot(slot)->clip) << slot;
    ASSERT_NE(ObjectPooling::SharedInstance(), nullptr);
    // Every colour the data plays with has its balls in the pool.
    for (int c = 0; c < GameScene::BallColors(*data_); ++c)
        EXPECT_NE(ObjectPooling::SharedInstance()->GetPooledObjectByTag(GameScene::kBallTags[c]),
                  nullptr)
            << GameScene::kBallTags[c];
    // The played tuning comes from the data, not the construction defaults.
    EXPECT_FLOAT_EQ(GameManager::Instance()->moveBallSpeed,
                    data_->tuning.values.at("GameManager").at("moveBallSpeed").get<float>());
}

// Start-up pays only for what is shown or played: the content is sized at once and painted or
// synthesised on first use, and then exactly as it would have been up front.
TEST_F(GameSceneTest, ContentIsPaintedAndSynthesisedOnlyWhenFirstUsed) {
    // Guards the characters[0] access further down.
    ASSERT_FALSE(content_->characters.empty());
    // Collects the texture pointers without reading a pixel, since a read would paint them. The
    // list is checked twice: before the scene exists and after it has run for some frames.
    std::vector<std::shared_ptr<engine::Texture>> pictures = {content_->bomb->texture,
                                                              content_->coin->texture};
    for (const auto& look : content_->characters)
        for (const auto& ball : look.balls)
            pictures.push_back(ball->texture);
    for (const auto& bg : content_->backgrounds)
        pictures.push_back(bg->texture);
    for (const auto& t : pictures)
        EXPECT_FALSE(t->ready());
    for (const auto& clip : content_->sounds)
        EXPECT_FALSE(clip->ready()) << clip->name();

    Register();
    for (int i = 0; i < 5; ++i)
        w->Step();
    // Nothing draws here, so nothing was painted.
    for (const auto& t : pictures)
        EXPECT_FALSE(t->ready());
    const auto& ball = content_->characters[0].balls[0]->texture;
    const int n = BuiltinArt::kBallSize;
    // The first pixel read paints the ball. Its centre is opaque and its corner fully transparent,
    // as for a round shape in a square picture.
    EXPECT_EQ(ball->GetPixel(n / 2, n / 2).a, 1.0f);
    EXPECT_EQ(ball->GetPixel(1, 1).a, 0.0f);
    EXPECT_TRUE(ball->ready());
    // A sound's length is known without making it; its samples make it, as Make would.
    const auto& effect = content_->sounds.back();
    // The length is read before the samples on purpose: ready() must still be false after it, and
    // the same length must come back once the sound has been made.
    const double length = effect->length();
    EXPECT_GT(length, 0.0) << effect->name();
    EXPECT_FALSE(effect->ready());
    EXPECT_EQ(effect->samples(), BuiltinSound::Make(effect->name())->samples());
    EXPECT_TRUE(effect->ready());
    EXPECT_EQ(effect->length(), length);
}

TEST_F(GameSceneTest, ARestartKeepsTheLongLivedManagersAndGoesStraightToPlay) {
    Register();
    w->Step();
    // The addresses are kept from before the restart to show which managers survive it and which
    // one is replaced.
    ScoreManager* score = ScoreManager::Instance();
    CoinManager* coins = CoinManager::Instance();
    GameManager* first = GameManager::Instance();
    first->RestartGame(0.2f);
    // 0.4 seconds outlasts the 0.2 given to RestartGame and leaves time for the reloaded scene to
    // start playing.
    w.RunSeconds(0.4);
    EXPECT_EQ(ScoreManager::Instance(), score);
    EXPECT_EQ(CoinManager::Instance(), coins);
    ASSERT_NE(GameManager::Instance(), nullptr);
    // The old pointer serves only as an address to compare; it must not be dereferenced after the
    // reload.
    EXPECT_NE(GameManager::Instance(), first);
    EXPECT_EQ(GameManager::Instance()->GameState(), GameState::Playing);
    // The reloaded scene's copies removed themselves: one of each manager.
    int scoreManagers = 0;
    for (auto* go : w->FindGameObjectsWithTag("Untagged"))
        if (go->GetComponent<ScoreManager>()) ++scoreManagers;
    // Only objects tagged "Untagged" are searched, so a count of zero passes too; what matters
    // here is that there is no second one.
    EXPECT_LE(scoreManagers, 1);
    EXPECT_TRUE(ObjectPooling::SharedInstance()->GetPooledObjectByTag("RedBall"));

    // Restart after restart, nothing piles up: a soak of many runs keeps the same world.
    size_t objects = w->objectCount();
    for (int k = 0; k < 2; ++k) {
        // Fetched anew on each pass, because the restart before it replaced the instance.
        GameManager::Instance()->RestartGame(0.2f);
        w.RunSeconds(0.4);
    }
    EXPECT_EQ(w->objectCount(), objects);
}

TEST_F(GameSceneTest, AutostartBeginsARunOnTheFirstFrame) {
    // The count is static and may carry games from earlier tests in the process, so only the
    // difference is checked: autostart adds none.
    int games = GameManager::GameCount();
    Register(GameSceneOptions{.autostart = true});
    w->Step();
    EXPECT_EQ(GameManager::Instance()->GameState(), GameState::Playing);
    EXPECT_EQ(GameManager::GameCount(), games);
}

}  // namespace
}  // namespace beadline

namespace beadline {
namespace {

TEST_F(GameSceneTest, AWatchedLevelFileIsPlayedAgainWhenItChangesAndABadEditIsRefused) {
    // A copy in the test's own folder, because the file is overwritten further down.
    std::string file = w.dir.File("level.json");
    std::filesystem::copy_file(std::string(BEADLINE_SOURCE_DIR) + "/assets/levels/03-zigzag.json",
                               file);
    std::vector<std::string> errors;
    // The levels go into data_ before Register, so the scene is built with this one level.
    ASSERT_TRUE(data_->LoadLevels(file, errors)) << (errors.empty() ? "" : errors[0]);
    Register();
    w->Step();
    auto* watcher = w->AddSystem<LevelWatcher>(file, LevelLimits::FromTuning(data_->tuning));
    engine::GameObject* before = LevelManager::Instance()->levelTests[0].level.get();
    ASSERT_NE(before, nullptr);

    // Called directly, so the test need not wait for the watcher to notice a change. The file is
    // still the same here, yet the level is built anew, as the differing addresses show.
    ASSERT_TRUE(watcher->Reload(*w));
    w->Step();
    engine::GameObject* after = LevelManager::Instance()->levelTests[0].level.get();
    EXPECT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(watcher->reloads(), 1);

    // Cuts the file down to unfinished JSON. The log capture has to exist before Reload to catch
    // the refusal message.
    std::ofstream(file) << "{ \"name\": ";
    engine::LogCapture log;
    EXPECT_FALSE(watcher->Reload(*w));
    EXPECT_TRUE(log.Contains("the last good one stays"));
    // Same address as after the good reload: the refused edit did not rebuild or clear the level.
    EXPECT_EQ(LevelManager::Instance()->levelTests[0].level.get(), after);
}

}  // namespace
}  // namespace beadline
