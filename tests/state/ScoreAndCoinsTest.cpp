// Score, best score and coins: events, persistence, saturation, single instance.
#include <gtest/gtest.h>

#include <vector>

#include "../GameTestSupport.h"
#include "state/CoinManager.h"
#include "state/ScoreManager.h"

using namespace beadline;

namespace {

// Writes three kinds of event into one list as text, so a test can compare their order across both
// managers. The events are static and not tied to a world, so OnDisable takes back each
// subscription made in OnEnable.
struct EventLog : engine::Component {
    std::vector<std::string> log;
    void OnScore(int v) { log.push_back("score " + std::to_string(v)); }
    void OnHigh(int v) { log.push_back("high " + std::to_string(v)); }
    void OnCoins(int v) { log.push_back("coins " + std::to_string(v)); }
    void OnEnable() override {
        ScoreManager::ScoreUpdated.Subscribe(this, &EventLog::OnScore);
        ScoreManager::HighscoreUpdated.Subscribe(this, &EventLog::OnHigh);
        CoinManager::CoinsUpdated.Subscribe(this, &EventLog::OnCoins);
    }
    void OnDisable() override {
        ScoreManager::ScoreUpdated.Unsubscribe(this, &EventLog::OnScore);
        ScoreManager::HighscoreUpdated.Unsubscribe(this, &EventLog::OnHigh);
        CoinManager::CoinsUpdated.Unsubscribe(this, &EventLog::OnCoins);
    }
};

struct ScoreAndCoinsTest : ::testing::Test {
    test::GameWorld w;
    ScoreManager* score = nullptr;
    CoinManager* coins = nullptr;
    EventLog* events = nullptr;
    // The coins object stays inactive until initialCoins is set, so the manager's start on
    // activation already finds the value.
    void Build(int initialCoins = 0) {
        score = w->CreateGameObject("score")->AddComponent<ScoreManager>();
        auto* go = w->CreateGameObject("coins");
        go->SetActive(false);
        coins = go->AddComponent<CoinManager>();
        coins->initialCoins = initialCoins;
        go->SetActive(true);
        events = w->CreateGameObject("events")->AddComponent<EventLog>();
        w->Step();
    }
};

TEST_F(ScoreAndCoinsTest, ScoreEventsInOrderAndBestScoreStored) {
    // Stored before Build, so that the manager finds 20 as the best score when it starts.
    w->prefs().SetInt(ScoreManager::HIGHSCORE, 20);
    Build();
    EXPECT_EQ(score->HighScore(), 20);
    score->AddScore(10);
    EXPECT_FALSE(score->HasNewHighScore());
    // 10 + 20 = 30 passes the stored 20, so this addition raises the score event first and the
    // best score event after it. The earlier 10 raised only the score event.
    score->AddScore(20);
    EXPECT_EQ(score->Score(), 30);
    EXPECT_TRUE(score->HasNewHighScore());
    score->AddScore(5);  // every further addition raises the best again
    EXPECT_TRUE(score->HasNewHighScore());
    EXPECT_EQ(events->log,
              (std::vector<std::string>{"score 10", "score 30", "high 30", "score 35", "high 35"}));
    EXPECT_EQ(w->prefs().GetInt(ScoreManager::HIGHSCORE), 35);
    // Reset clears the running score only; the best score of 35 stays.
    score->Reset();
    EXPECT_EQ(score->Score(), 0);
    EXPECT_EQ(score->HighScore(), 35);
}

TEST_F(ScoreAndCoinsTest, CoinsPersistRaiseOnZeroAndSaturate) {
    Build(/*initialCoins=*/50);
    EXPECT_EQ(coins->Coins(), 50);
    EXPECT_FALSE(w->prefs().HasKey(CoinManager::PPK_COINS));  // nothing written before a change
    // Adding zero still writes the unchanged total of 50, which creates the key that was absent a
    // line ago.
    coins->AddCoins(0);
    EXPECT_EQ(w->prefs().GetInt(CoinManager::PPK_COINS, -1), 50);
    coins->RemoveCoins(70);  // the unlock flow checks first; the manager itself allows debt
    EXPECT_EQ(coins->Coins(), -20);
    // -20 + INT32_MAX still fits, so this sum is exact. The next 100 would pass the limit, and the
    // total stops at INT32_MAX.
    coins->AddCoins(INT32_MAX);
    EXPECT_EQ(coins->Coins(), INT32_MAX - 20);
    coins->AddCoins(100);
    EXPECT_EQ(coins->Coins(), INT32_MAX);
    // INT32_MIN has no positive counterpart in 32 bits, so removing it cannot be done by negating
    // and adding. Mathematically the total would grow, so it stays at the upper limit.
    coins->RemoveCoins(INT32_MIN);
    EXPECT_EQ(coins->Coins(), INT32_MAX);
    EXPECT_EQ(events->log.front(), "coins 50");
    score->AddScore(INT32_MAX);
    score->AddScore(INT32_MAX);
    EXPECT_EQ(score->Score(), INT32_MAX);
}

TEST_F(ScoreAndCoinsTest, SecondInstanceRemovesItselfAndFirstServes) {
    Build();
    coins->AddCoins(7);
    // A Ref rather than a plain pointer, because the test must ask whether the object still exists
    // after AddComponent. No step runs in between, so the second instance is gone by the time that
    // call returns.
    engine::Ref<engine::GameObject> copy(w->CreateGameObject("copy"));
    copy->AddComponent<CoinManager>();
    EXPECT_FALSE(copy);
    EXPECT_EQ(CoinManager::Instance(), coins);
    EXPECT_EQ(CoinManager::Instance()->Coins(), 7);
}

}  // namespace
