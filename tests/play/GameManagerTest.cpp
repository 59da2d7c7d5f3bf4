// The game state machine: events, restart through a scene reload, speed-up timings.
#include <gtest/gtest.h>

#include <vector>

#include "../GameTestSupport.h"
#include "play/GameManager.h"
#include "play/PlayerController.h"
#include "state/ScoreManager.h"

using namespace beadline;

namespace {

// Runs the game state machine in a scene built by a registered factory, so a restart, which loads
// the scene again, gets the same set of objects as the first launch. A listener in that scene
// appends each state change as a (new, old) pair to a static list, which outlives the reload that
// destroys the listener. The tests call the manager, step the world until a state or flag changes,
// and then compare clock readings and logged pairs.
struct StateLog : engine::Component {
    static inline std::vector<std::pair<GameState, GameState>> seen;
    void OnEnable() override { GameManager::GameStateChanged.Subscribe(this, &StateLog::On); }
    void OnDisable() override { GameManager::GameStateChanged.Unsubscribe(this, &StateLog::On); }
    void On(GameState n, GameState o) { seen.push_back({n, o}); }
};

struct GameManagerTest : ::testing::Test {
    test::GameWorld w;
    void SetUp() override {
        StateLog::seen.clear();
        // Must come before the scene loads: statics such as the game count and the restart flag
        // outlive one test's world.
        test::ResetProcessState();
        w->RegisterScene("Game", [](engine::World& world) {
            world.CreateGameObject("score")->AddComponent<ScoreManager>();
            world.CreateGameObject("log")->AddComponent<StateLog>();
            auto* pc = world.CreateGameObject("player")->AddComponent<PlayerController>();
            auto* gm = world.CreateGameObject("game")->AddComponent<GameManager>();
            gm->playerController = pc;
        });
        w->LoadSceneNow("Game");
    }
    // Looked up on every call, because a restart replaces the manager and a kept raw pointer would
    // dangle.
    GameManager* gm() { return GameManager::Instance(); }
    PlayerController* pc() { return gm()->playerController.get(); }
};

TEST_F(GameManagerTest, FirstLaunchRaisesNothingForPrepareThenPlaying) {
    w->Step();
    EXPECT_EQ(gm()->GameState(), GameState::Prepare);
    EXPECT_TRUE(StateLog::seen.empty());
    EXPECT_EQ(w->time().targetFrameRate(), 30);
    gm()->StartGame();
    ASSERT_EQ(StateLog::seen.size(), 1u);
    EXPECT_EQ(StateLog::seen[0], std::make_pair(GameState::Playing, GameState::Prepare));
}

TEST_F(GameManagerTest, OpeningSpeedUpTimings) {
    gm()->timeSpeedUp = 0.5f;
    gm()->moveBallSpeed = 1.0f;
    w->Step();
    gm()->StartGame();  // the shooter answers Playing with SpeedUp()
    EXPECT_TRUE(pc()->isSpeedUp);
    EXPECT_TRUE(pc()->isBengin);
    double start = w->time().now();
    while (pc()->isSpeedUp)
        w->Step();
    // The loop notices the end only after a whole step, so the reading may be off by one frame of
    // 1/30 s; 1e-9 absorbs rounding.
    EXPECT_NEAR(w->time().now() - start, 0.5, 1.0 / 30 + 1e-9);
    EXPECT_TRUE(pc()->isPlay);
    // The opening interval holds for 0.1 s more; then the normal one follows.
    EXPECT_FLOAT_EQ(pc()->createBallSpeed, 0.05f / gm()->speedUp);
    w.RunSeconds(0.1 + 1.0 / 30);
    EXPECT_FLOAT_EQ(pc()->createBallSpeed, 0.97f);
}

TEST_F(GameManagerTest, FinalSpeedUpEndsRunAndRestartSkipsStartScreen) {
    w->Step();
    gm()->StartGame();
    w.RunSeconds(1.0);
    pc()->isDie = true;
    gm()->SpeedUp();
    double start = w->time().now();
    while (gm()->GameState() != GameState::GameOver)
        w->Step();
    EXPECT_NEAR(w->time().now() - start, 0.25, 1.0 / 30 + 1e-9);
    EXPECT_EQ(GameManager::GameCount(), 1);

    gm()->GameOver();  // a second end: no state event, but the count still grows
    EXPECT_EQ(GameManager::GameCount(), 2);
    // Taken after both endings, so a larger size later proves that the restart itself logged a
    // change.
    size_t events = StateLog::seen.size();
    EXPECT_EQ(StateLog::seen.back(), std::make_pair(GameState::GameOver, GameState::Playing));

    // A Ref tests false once its object is destroyed, which a raw pointer could not show.
    engine::Ref<GameManager> old(gm());
    old->RestartGame(0.2f);
    w.RunSeconds(0.2 + 2.0 / 30);
    EXPECT_FALSE(old);  // the scene was reloaded
    ASSERT_NE(gm(), nullptr);
    EXPECT_EQ(gm()->GameState(), GameState::Playing);
    EXPECT_FALSE(GameManager::isRestart);
    ASSERT_GT(StateLog::seen.size(), events);
    EXPECT_EQ(StateLog::seen.back(), std::make_pair(GameState::Playing, GameState::Prepare));
    EXPECT_EQ(GameManager::GameCount(), 2);
}

}  // namespace
